// What a run on more than one MPI rank can compute so far: the 3D flow
// (run letter W, results by M), steady or transient, with any turbulence
// model; a grid with side blocks is computed whole on every rank.  Anything
// else ends the run before its first letter with a log line that names it,
// rather than computing a wrong answer.
// Called by the run driver; reads the run letters and the settings it names.
#pragma once

#include <string>

namespace zefra {

// The first thing of the run that does not run on ranks yet, described for
// the log; empty when the run can go on ranks (or runs on one).
std::string not_on_ranks();

// Ends the run with status 1 and the log line "Not on MPI ranks yet: ..."
// when not_on_ranks() names something.
void refuse_what_ranks_cannot_run();

}  // namespace zefra
