// The file `loggfil`: the bed changes of a steady run, one block per call of
// bedchange (sediment/bed_change, letter B of a steady run).  The start-up of
// a later run reads it back as `loggfil.pre` (startup/bed_logg).
// Reads bedlevchange[0], bedgrain, stime and the grid sizes; writes `loggfil`
// only.
#pragma once

namespace zefra {

constexpr const char* BedChangeFile = "loggfil";
// The last line of the file: a file without it was cut short and is not used
// as stored bed changes.
constexpr const char* BedChangeEndLine = "End of bed changes";

// Appends the block "T  time seconds", then "a i j change fractions" for
// every inner column.  The blocks written before are copied into the new
// file, which replaces the old one only when complete.  False when the file
// cannot be created; a write error ends the run with status -3.
bool write_bed_change();

}  // namespace zefra
