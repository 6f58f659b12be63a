// The file `surflog` of the transient free surface (F 36 1): the water
// levels along the middle grid lines after each surface move.  Called by
// surface_tfs (flow3d/kinematic_surface) at the end of every time step.
// Reads zval, Iter and the grid sizes; writes `surflog` only.
#pragma once

namespace zefra {

constexpr const char* SurfaceLogFile = "surflog";

// Starts `surflog` afresh at iteration 1 and appends to it after: the levels
// "WL(i,j) = level" of the top of the node line i = xnumber / 2 and then of
// j = ynumber / 2.  A file that cannot be opened ends the run with status -3
// ("Cannot open file 'surflog'" in the log).
void write_surface_log();

}  // namespace zefra
