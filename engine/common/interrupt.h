// Ctrl-C (SIGINT) and SIGTERM stop a run between two whole iterations, not
// in the middle of one.  The handler only notes the signal; the iteration
// loops of the flow solvers, the sediment and the water-quality components,
// and the run-letter loop, ask interrupt_requested() after each whole
// iteration and end the run with end_interrupted(), which says in the end
// line where the run stood and which files it had written.  A second signal
// ends the process at once (the handler is reset to the default action when
// it runs).
//
// Callable from every layer; writes the run account and ends the run through
// the one run exit.
#pragma once

#include <csignal>

namespace zefra {

// The signal that asked the run to stop, 0 while none has.
inline volatile std::sig_atomic_t InterruptSignal = 0;

// Installs the handlers of SIGINT and SIGTERM (the executable, once).
void install_interrupt_handlers();

inline bool interrupt_requested()
{
    return InterruptSignal != 0;
}

// Forgets a noted signal (a test that raised one in this process).
void clear_interrupt();

// The exit status of a run stopped by `signal`: 128 + the signal's number,
// as the shell reports a process the signal ended (130 for SIGINT, 143 for
// SIGTERM).
int interrupted_status(int signal);

// Ends the run stopped by the noted signal after the whole iteration
// `iteration` (a time step when `time_steps`) of run letter `letter`, whose
// largest residual was `residual`: the end line reads "interrupted at
// iteration n of letter W (largest residual r); the files written before:
// ...".
[[noreturn]] void end_interrupted(char letter, long iteration, double residual, bool time_steps = false);

// Ends the run stopped by the noted signal between two run letters: `done`
// the letter executed last (0 before the first one), `next` the one that
// would follow (0 after the last one: the signal came while its last files
// were written, and those finished after it were not kept).
[[noreturn]] void end_interrupted_between(char done, char next);

}  // namespace zefra
