// The three-dimensional flow solver: SIMPLE-type outer iterations on the
// water cells (the course in outer_iteration.h).
// Reads and writes the whole flow state: velocities, pressure, k, epsilon,
// face fluxes, coefficients, residuals, the iteration counters, and the
// run flags FlagErrorBreak and gFlagFlow.
#pragma once

namespace zefra {

// Run letter W: to convergence (steady) or iterGlobalMax time steps.
void WaterSolve();

// One time step at the present Iter (the transient morphology's step).
void water_time_step();

// Whether a solve of letter W as the input sets it keeps each MPI rank to
// its own planes (a steady 3D flow without the features that read the
// whole river in every iteration).
bool water_solve_keeps_own_planes();

}  // namespace zefra
