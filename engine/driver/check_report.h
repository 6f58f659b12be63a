// The sections of the report of `zefra --check`, put together from what the
// control-file reader and the start-up left behind: the data sets of
// `control` in words, the lines the reader skipped or did not know, the
// grid, the water depths and the lowered bed of the start-up, the files a
// run would read and write, and the warnings of the run account.
// Reads the settings, the grid (xval, yval, zval), StartupLowering, the run
// account and the files `control` and `koordina`; writes no state and no file.
#pragma once

#include <string>
#include <vector>

#include "engine/state/state_run.h"

namespace zefra {

// The grid as the reader left it, before the start-up moves any bed node.
struct GridExtent {
    bool known = false;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, bed_min = 0, bed_max = 0;
};

// Extent of the bed points 1 ... xnumber, 1 ... ynumber of the grid read.
GridExtent grid_extent();

// One line per data set the reader took, in the order of the file: its
// meaning and values with units where the data-set catalogue has an entry,
// the values as written otherwise ("F 48: 10").  `control` is the text of the
// file, `taken` the reader's notes of both passes.
std::string data_set_section(const std::string& control, const std::vector<DataSetTaken>& taken);

// The lines of `control` that hold text but no data set the reader took
// (comments, letters that start no data set, lines after the reading
// stopped), and the data sets the engine does not know.
std::string skipped_lines_section(const std::string& control, const std::vector<DataSetTaken>& taken);

// Sizes of G 1 and of `koordina`, the plan extent and the bed levels.
std::string grid_section(const GridExtent& extent);

// After the start-up: the water level and depth at the inflow and outflow
// sections, and the bed nodes the minimum depth lowered.
std::string startup_section();

// The input files the run would read (present, or needed and missing) and
// the files it would write, from the run letters of F 2 and the output data
// sets.
std::string files_section();

// The warnings of the run account, one a line.
std::string warnings_section();

// The message that ended the reading or the start-up: the log from its last
// line naming an error to the end (a few lines at most).
std::string error_message(const std::string& log);

}  // namespace zefra
