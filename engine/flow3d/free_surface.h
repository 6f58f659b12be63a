// The free water surface.  `surface` (steady runs, F 36 0, 2 and 3) moves
// the surface until the pressure under it is hydrostatic; `surface_tfs`
// (F 36 1) raises each top cell's surface by the water flowing into it over
// the time step.  Both re-level the grid, rebuild the geometry, keep the
// discharges at the ends of the grid and set FlagGridChange.
// Reads the pressure, the face fluxes, the velocities and the surface
// settings (G 6, F 36, F 58, F 108, F 142, F 143, F 154); writes zval, the
// geometry, the ghost velocities, the face fluxes, Surfaces[4] and
// Surfaces[5], stime, the top-cell vertical velocity (surface_tfs) and,
// through output/surface_log, the file `surflog` (surface_tfs).  The steady
// move also writes the velocities of the moved columns, with F 36 3 their
// pressure, and SurfaceMeasure and SurfaceSettled.
#pragma once

#include "engine/grid/layers.h"

namespace zefra {

// The steady surface move on the given layers: the pressure and the speed of
// the top cells (water layers) or of the columns of the depth-averaged solver
// (ColumnLayer), whose boundary values and fluxes are then re-imposed.
void move_surface(Layers layers);

// The same under the top cells of the 3D solver.
void surface();
void surface_tfs();

// The transient move of surface_tfs on the given layers: each column rises
// by the net inflow of its cells (the water cells, or the column of the
// depth-averaged solver) over the time step.
void move_surface_by_inflow(Layers layers);

// Whether the surface lets a steady run count as converged: the run computes
// no steady free surface (a closed conduit, F 36 1, or F 36 0 with K 1
// moving it after the run's last iteration), or the surface routine's last
// call found it settled.  Reads FlagRoof, FlagTFS, IterSurface, the solve's
// last iteration and SurfaceSettled.
bool steady_surface_settled();

}  // namespace zefra
