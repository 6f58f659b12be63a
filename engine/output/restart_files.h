// Writing the restart files of a sediment or water-quality computation, in
// the layouts input/restart_files reads back once the user has renamed them:
//   conres.new   the concentration of every size (and their total) per cell
//   fracres.new  the active and inactive bed layers per column
//   compres.new  the water-quality components per cell (written instead of
//                both files above when the run has components)
// Called by the morphology drivers (sediment/morphology,
// sediment/morphology_transient) and the water-quality computation
// (quality/components).  Reads conc, bedgrain, BedGrainOriginal and comp;
// writes the files and mc_message when one cannot be created.
#pragma once

namespace zefra {

// Writes conres.new and fracres.new, or compres.new alone when NoComponents
// >= 1.  Returns 0, or 1 when a file cannot be created (mc_message says
// which); a write error ends the run with status -3.
int writeConRes();

// The files writeConRes writes: "conres.new and fracres.new", or
// "compres.new" with components.
const char* restart_file_names();

// Writes compres.new: one record per cell i = 1 ... x+1, j = 1 ... y+1,
// k = 2 ... z, "%d %d %d " and NoComponents values "%e " of comp[m][i][j][k].
// Returns 0, or 1 when it cannot be created (mc_message says so).
int write_component_restart();

}  // namespace zefra
