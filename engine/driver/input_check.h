// `zefra --check`: reads `control`, `koordina` and the other input files of
// the current folder and runs the start-up, as a run would, but computes no
// run letter and writes no file (a dry run: the log is held in memory, no
// minimal `control` or default grid is written for a missing one).  Prints a
// report on standard output: the data sets in words, the lines not read, the
// grid, the start-up's depths and lowered bed, the files a run would read and
// write, the warnings and, when the case would not start, the message and
// the end line a run would end with.
// Reads and writes the whole model state as the start-up of a run does;
// sets DryRun and data_set_observer.
#pragma once

namespace zefra {

// Returns 0 when the case would start, else the status a run would end with.
int check_case();

}  // namespace zefra
