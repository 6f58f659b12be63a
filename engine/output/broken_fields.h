// A field that is no number any more ends the run before it reaches a file:
// results holding NaN or infinity must never leave a run that ends as if it
// had succeeded (the plot files' rule "not a number written as 0" would hide
// them).  Every writer of results, plots, restart files, stored bed changes
// and grids asks before it opens its file.
// Reads the flow fields, the grid levels, the concentrations, the bed layers,
// the bed change and the water-quality components that are allocated; ends
// the run (status 1, "Solution diverged") on the first value that is no
// number, naming the field, the cell and the file not written.
#pragma once

namespace zefra {

void refuse_broken_fields(const char* file);

}  // namespace zefra
