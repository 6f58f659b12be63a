// Flow start-up: inflow profiles, wall markers, roughness, residual scales.
// Reads the settings, the IO records and the geometry; writes the inflow
// ghost values, wall markers (WallI, WallJ, WallK, Wall), Xks, NormResidual,
// the relaxation factors and the first pressure; in depth-averaged runs the
// column level (index 0) of the flow fields; clears SurfaceSettled.
#pragma once

namespace zefra {

void startup();

// The relaxation factors of outer iteration n (1 the first) of a steady
// solve: those of K 3; while K 7 asks the relaxation to rise over its first
// iterations, a share of the way from 0.8 (0.2 for the pressure, or K 3's
// factor where lower) to them; columns shallower than a quarter of the
// deepest of their cross-section (banks, shelves) then keep at most 0.8.
// Writes relaxVelocity, relaxPressure, relaxK, relaxEpsilon and
// ShallowRelaxationLimit.
void relaxation_for_iteration(long n);

// Level 0 of the flow fields from the water cells above it: xvel, yvel, Pres,
// kinen and epsilon their mean over k = 2 ... znumber, the face fluxes
// flow1, flow2, flow3 their sum (the flux through the whole column).
void depth_average_flow();

}  // namespace zefra
