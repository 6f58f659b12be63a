// Program entry: the start of a run in the working directory, and the
// command line around it.
// Reads the G 1 sizes of `control` and `geodata`; writes the grid sizes, the
// run flags and, when missing, `control` and `koordina`.
#pragma once

namespace zefra {

// The first steps of every run, `zefra --check` included: resets the account,
// the run flags and the field arrays and scans `control` for the G 1 sizes.
// False when there is no `control`.
bool begin_run();

// The start of a run: resets the run flags and field arrays, scans `control`
// for the grid sizes, writes a minimal `control` and a default `koordina` when
// they are missing, and runs Initial.  Returns 1 after a normal run; a fatal
// error or letter A ends it through end_run.
int zefra_main();

// The executable: `--help` and `--version` print and return 0 without touching
// any file; `--check` reads and starts the case without writing any file and
// reports on it (engine/driver/input_check.h); other arguments are ignored.
// Otherwise runs zefra_main and returns its status, or the status that ended
// the run.
int run_zefra(int argc, char** argv);

// Writes a minimal `control` from the current settings; status -4 when it
// cannot be written.
void writeControlMin();

// Runs the start-up sequence (kread, then start_case) and the run-command loop.
void Initial();

// The start-up after the control file and the grid are read: the initial
// surface and velocities, the block connection, the cell geometry, the flow
// start-up and, for a transient run, the time series and the rating.  False
// when the time series could not be read (the run then computes nothing).
// Writes the grid levels, the geometry and the flow fields.
bool start_case();

}  // namespace zefra
