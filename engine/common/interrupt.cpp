#include "engine/common/interrupt.h"

#include <cstdio>

#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"

namespace zefra {

namespace {

// Only sets the flag: nothing else is safe in a signal handler.
extern "C" void note_interrupt(int signal)
{
    InterruptSignal = signal;
}

[[noreturn]] void end_with(const char* where)
{
    const int signal = InterruptSignal;
    log_append("Interrupted by %s %s\n", signal == SIGTERM ? "SIGTERM" : "SIGINT", where);
    set_status(mc_message, "Interrupted  ");
    account_interrupt(where);
    end_run(interrupted_status(signal));
}

}  // namespace

void install_interrupt_handlers()
{
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    // The second signal takes the default action: a run that does not come
    // to the end of its iteration can still be stopped at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void clear_interrupt()
{
    InterruptSignal = 0;
}

int interrupted_status(int signal)
{
    return 128 + signal;
}

void end_interrupted(char letter, long iteration, double residual, bool time_steps)
{
    char where[160];
    std::snprintf(where, sizeof where, "at %s %ld of letter %c (largest residual %.1e)", time_steps ? "time step" : "iteration", iteration, letter,
                  residual);
    end_with(where);
}

void end_interrupted_between(char done, char next)
{
    char where[160];
    if (done && next)
        std::snprintf(where, sizeof where, "after letter %c, before letter %c", done, next);
    else if (next)
        std::snprintf(where, sizeof where, "before letter %c", next);
    else if (done)
        std::snprintf(where, sizeof where, "at the end of letter %c", done);
    else
        std::snprintf(where, sizeof where, "before any letter");
    end_with(where);
}

}  // namespace zefra
