// The files of the porous bed (`porosity`, F 7 P) and of the plants
// (`vegdata`, F 115 1).  Called by the porous and plant sources of the flow
// solver (flow3d/porous_sources) the first time they are asked for.
// read_porosity_file writes LevPorosBed, PorosityBed, Xks (where the
// roughness exceeds the bed cell) and FlagInitPoros; read_vegdata writes
// PlantColumns and FlagInitVeg.  Both read xnumber, ynumber, zval, blevel and
// the porous settings, and log what they read.
#pragma once

namespace zefra {

// Reads `porosity`: records "P i j L0 L1 L2 L3 P0 P1 P2 P3" anywhere in the
// text, to the end of the file; columns without a record keep no layer (all
// four levels at the bed).  Records outside the grid or short of numbers are
// skipped with a log line.  Then a bed roughness beyond the bed cell is cut to
// it (and becomes a layer of its own where it is thicker than the layer); levels
// that do not rise end the run with status -3.  False when there is no such
// file (nothing is changed then).
bool read_porosity_file();

// Reads `vegdata` to the end: lines that begin with V, A or B are records,
// other lines are not read; bad records are skipped with a log line.  No file
// ends the run with status -3, V and A records in one file with -1, a V value
// outside 0 ... 1000 with -4.
void read_vegdata();

// Sets the four levels and porosities of the porous layer of column (i, j).
void set_porous_layer(int i, int j, const double (&level)[4], const double (&porosity)[4]);

}  // namespace zefra
