#include "engine/grid/thread_governor.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/common/boogie.h"
#include "engine/grid/slabs.h"
#include "engine/state/state_flow.h"

namespace zefra {

namespace {

constexpr int WarmUpIterations = 1;   // the first iteration of a solve sets up arrays
constexpr int Window = 1;             // iterations timed per choice
constexpr long FirstHold = 40;        // iterations kept after a choice; doubles while it stands
constexpr long LongestHold = 2000;

// Tasks of other processes that are ready to run now: the procs_running of
// /proc/stat less this process's own threads in state R (a thread spinning
// at a barrier counts as running).  -1 where the system does not say.
int read_other_runnable_tasks()
{
    std::ifstream stat("/proc/stat");
    int running = -1;
    for (std::string line; std::getline(stat, line);)
        if (line.rfind("procs_running ", 0) == 0) running = std::atoi(line.c_str() + 14);
    if (running < 0) return -1;
    int own = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream file(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'R') ++own;
    }
    if (error) return -1;
    return std::max(0, running - own);
}

}  // namespace

int ThreadGovernor::other_runnable_tasks()
{
    return pretended_others_ >= 0 ? pretended_others_ : read_other_runnable_tasks();
}

int ThreadGovernor::free_cores()
{
    const int cores = std::max(1, omp_get_num_procs()), others = other_runnable_tasks();
    return others < 0 ? cores : std::max(0, cores - others);
}

ThreadGovernor::ThreadGovernor()
{
    active_ = parallel_mode() && NoProcessesSolver >= 2;
    requested_ = current_ = active_ ? NoProcessesSolver : std::max(1, omp_get_max_threads());
    hold_ = FirstHold;
    if (active_ && held_ > 0) {
        change_to(held_);
        active_ = false;
        held_by_test_ = true;
        return;
    }
    // Other processes that keep the cores busy already: start on the cores
    // they leave, and try the others only once they are free.
    if (active_) {
        const int free = free_cores();
        if (free < requested_) {
            change_to(std::max(1, free));
            Boogie log;
            log.print("Threads: %d of %d from the start: other processes keep %d of the %d cores busy\n", current_, requested_,
                      std::max(1, omp_get_num_procs()) - free, std::max(1, omp_get_num_procs()));
        }
    }
}

ThreadGovernor::~ThreadGovernor()
{
    if ((active_ || held_by_test_) && current_ != requested_) omp_set_num_threads(requested_);
}

void ThreadGovernor::before_iteration()
{
    if (active_) start_ = std::chrono::steady_clock::now();
}

void ThreadGovernor::change_to(int threads)
{
    current_ = threads;
    omp_set_num_threads(threads);
}

void ThreadGovernor::start_probe()
{
    // More threads than the cores other processes leave free would wait at
    // every barrier for a partner that is not scheduled: such a probe costs
    // several iterations' time.  Looked at again after a short hold.
    if (current_ < requested_ && free_cores() < requested_) {
        phase_ = Phase::Hold;
        count_ = 0;
        changed_ = false;
        hold_ = FirstHold;
        return;
    }
    phase_ = Phase::Probe;
    count_ = 0;
    probe_ = 1e300;
    probe_slowest_ = 0.0;
    change_to(current_ == requested_ ? 1 : requested_);
}

void ThreadGovernor::after_iteration(long iteration)
{
    if (active_) after_iteration(iteration, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
}

void ThreadGovernor::after_iteration(long iteration, double took)
{
    if (!active_) return;
    ++count_;
    switch (phase_) {
    case Phase::WarmUp:
        if (count_ >= WarmUpIterations) {
            phase_ = Phase::Measure;
            count_ = 0;
            in_use_ = 1e300;
        }
        break;
    case Phase::Measure:
        in_use_ = std::min(in_use_, took);
        if (count_ >= Window) start_probe();
        break;
    case Phase::Probe: {
        // Fewer threads are taken on their faster iteration, more threads
        // only when every timed iteration was faster: a lucky iteration
        // beside a busy process must not bring the waiting back.
        probe_ = std::min(probe_, took);
        probe_slowest_ = std::max(probe_slowest_, took);
        const int other = current_, before = current_ == requested_ ? 1 : requested_;
        const bool given_up = give_up_probe(in_use_, took);
        if (!given_up && count_ < Window) break;
        const double judged = other == requested_ ? probe_slowest_ : probe_;
        if (!given_up && worth_changing(in_use_, judged)) {
            Boogie log;
            log.print("Threads: %d of %d from iteration %ld on: an iteration took %.3g s on %d and %.3g s on %d thread%s%s\n", other,
                      requested_, iteration + 1, judged, other, in_use_, before, before == 1 ? "" : "s",
                      other == 1 ? " (the other cores are busy)" : "");
            left_ = in_use_;
            changed_ = true;
            hold_ = FirstHold;
        } else {
            change_to(before);
            changed_ = false;
            hold_ = std::min(2 * hold_, LongestHold);
        }
        phase_ = Phase::Hold;
        count_ = 0;
        slow_ = 0;
        break;
    }
    case Phase::Hold:
        // Right after a change, two iterations in a row far slower than
        // those of the count left take it back at once.
        if (changed_) {
            slow_ = give_up_probe(left_, took) ? slow_ + 1 : 0;
            if (slow_ >= 2) {
                const int back = current_ == requested_ ? 1 : requested_;
                Boogie log;
                log.print("Threads: %d of %d again from iteration %ld on: an iteration took %.3g s against %.3g s before\n", back, requested_,
                          iteration + 1, took, left_);
                change_to(back);
                changed_ = false;
                hold_ = std::min(2 * hold_, LongestHold);
                count_ = 0;
                break;
            }
        }
        if (count_ >= hold_) {
            phase_ = Phase::Measure;
            count_ = 0;
            in_use_ = 1e300;
            changed_ = false;
        }
        break;
    }
}

}  // namespace zefra
