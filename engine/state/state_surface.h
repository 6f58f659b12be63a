// Free-surface settings: the steady surface computation (G 6, K 1) and the
// transient free surface (F 36, F 58 and companions); the state of the steady
// surface's convergence.
#pragma once

#include "engine/common/arith.h"
#include "engine/state/state_flow.h"

namespace zefra {

inline int iSurf = 0, jSurf = 0, kSurf = 0;  // G 6: fixed-level cell
inline double RelaxSurface = 1.0;
inline double ConvSurface = 0.01;
inline long IterSurface = 50000;             // K 1
inline double SurfaceConvergenceCrit = 0.001; // F 142
inline int SurfSmoothFlag = 0;               // F 154
inline double SurfSmoothVal = 0.0;
inline int FlagSuperCritical = 0;            // F 146

// The steady surface's last level measure (the mean level error over the
// depth) and whether it was below SurfaceConvergenceCrit, so that the surface
// did not move: both written by the surface routine; the start-up of every
// new or moved grid clears SurfaceSettled, the stop test of a steady run
// reads it.
inline double SurfaceMeasure = 0.0;
inline bool SurfaceSettled = false;

inline int FlagTFS = 0;            // F 36: transient free surface
inline int TFStimeterm = 1;        // F 58
inline int TFSpreszero = 0;
inline int TFSmovewall = 0;
inline int TFSfroudeforward = 0;
inline double TFSdiffratio = 0.02;
inline double TFSdampwall = 2.0;
inline double TFSdampobs = 2.0;
inline double TFStopvelocity = 0.0;
inline double TFSforcesource = 1.0;
inline double TFSuslope = 0.0;     // F 57, F 58
inline int TFSflagUpwater = 0;     // F 107
inline double TFSminDepth = 0.02;  // F 108

// Whether the surface moves by the water that flows in: F 36 1, and on the
// columns of the depth-averaged solver F 36 2 in a transient run as well.
inline bool kinematic_surface(bool columns)
{
    return FlagTFS == 1 || (columns && FlagTFS == 2 && TimeStep > TransientTimeStepLimit);
}

// The downstream end of a transient run whose surface moves with the water
// (F 209): 0 a free outflow in uniform flow under the surface slope of the
// last two sections, 1 the outflow level of the
// `timei` rows, 2 their outflow discharge, 3 the rating of the file `rating`.
inline int DownstreamEnd = 0;

// The slope the free outflow of a bed without fall takes: the surface slope
// over the last two sections when the run started (0 until then).
inline double OutflowStartSlope = 0.0;

// The rating of the downstream end: the outflow discharge (m3/s) at the
// level (m) of the last cross-section, levels rising (file `rating`).
constexpr int RatingCapacity = 200;
inline int RatingNo = 0;
inline double RatingLevel[RatingCapacity], RatingDischarge[RatingCapacity];

void default_surface_settings();

}  // namespace zefra
