// The file `bedfrac.new`: the inactive bed layer along the middle row of the
// grid, written by the transient morphology drivers (sediment/
// morphology_transient) at their end.
// Reads BedGrainOriginal, xval and the grid sizes; writes `bedfrac.new` only.
#pragma once

namespace zefra {

constexpr const char* BedProfileFile = "bedfrac.new";

// One line "i x thickness fractions" per column i = 2 ... xnumber of the row
// j = ynumber / 2 + 1.  A file that cannot be opened ends the run with status
// -3 (mc_message "cannot open file 'bedfrac.new' "), as does a write error.
void write_bed_profile();

}  // namespace zefra
