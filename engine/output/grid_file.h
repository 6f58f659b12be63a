// Writing the grid after the bed has moved: `koordina.new` in the layout of
// `koordina` (input/grid_file), so that a later run can start from the moved
// bed, and with a transient free surface (FlagTFS 1) `koosurf` as well.
// Called by the stored bed changes at start-up (startup/bed_logg) and by the
// bed change of a steady run (sediment/bed_change).
// Reads xval, yval, zval, FlagRoof and FlagTFS; writes the files only.
#pragma once

namespace zefra {

// Writes `koordina.new`: "i j x y bed" per node column of an open surface,
// "i j x y bed roof" for a closed conduit; then `koosurf` with FlagTFS 1.  A
// file that cannot be created is left out; a write error ends the run with
// status -3.
void writekoor();

}  // namespace zefra
