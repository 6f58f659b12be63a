// Stored bed level changes of an earlier run (`loggfil.pre`), applied to the
// grid before the flow is initialised.
// Reads `loggfil.pre`; writes zval and `koordina.new`.
#pragma once

namespace zefra {

constexpr const char* StoredBedChangeFile = "loggfil.pre";

// Reads `loggfil.pre` block by block and adds each block's bed changes to the
// bed nodes; every column keeps at least TSCMinDepth of water.  A file with a
// line that is no record of it (a cell outside the grid, a number that is
// none, a fraction outside 0 to 1, no closing line) moves no node and is named
// with the line in the log and the end line.
void bed_logg();

}  // namespace zefra
