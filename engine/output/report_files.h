// Grid export for the next run: the surface file `koosurf` and the node file
// `xcyc` that letter X reads back.  Called by the output dispatcher, the
// solvers and the morphology drivers (writespider), and by the grid writer
// (output/grid_file) for `koosurf` alone.
// Reads the grid, the solver settings and the inflow profile; writes files
// and mc_message only.
#pragma once

namespace zefra {

// Writes `koosurf` and `xcyc` from the grid as it now stands (a moved bed or
// surface included).  `xcyc` that cannot be opened ends the run with -3.
void writespider();

// Writes `koosurf` alone; false when it cannot be created.
bool write_koosurf();

}  // namespace zefra
