// Threads that pay for themselves.  On a machine whose other cores are busy
// the threads of a parallel run wait at every barrier for a partner that is
// not scheduled, and two threads can take many times as long per iteration
// as one.  The governor of a flow computation times its outer iterations,
// now and then runs a few of them on one thread (or, on one thread, back on
// all of them) and keeps what is faster.  While other processes keep the
// cores busy (the runnable tasks the system counts) it neither starts on
// nor tries more threads than the cores left free.  The results do not depend on it:
// the work is cut into the slabs F 206 fixes, and every sum is taken slab by
// slab in their order, however many threads run them.
// Called by the outer iteration; reads NoProcessesSolver; sets the OpenMP
// thread count and gives back that of F 206 when it ends; logs each change.
#pragma once

#include <chrono>

namespace zefra {

class ThreadGovernor {
public:
    ThreadGovernor();
    ~ThreadGovernor();
    ThreadGovernor(const ThreadGovernor&) = delete;
    ThreadGovernor& operator=(const ThreadGovernor&) = delete;

    void before_iteration();
    void after_iteration(long iteration);
    // The same with the time the iteration took, s.
    void after_iteration(long iteration, double took);

    // Threads the iterations run on now.
    int threads() const { return current_; }

    // The choice, by the time of an iteration on the threads in use and on
    // the others: whether to change to the others.  A probe costing more
    // than half as much again as the iterations in use is given up at once.
    static bool worth_changing(double in_use, double other) { return other < 0.95 * in_use; }
    static bool give_up_probe(double in_use, double other) { return other > 1.5 * in_use; }

    // For the tests: the governors that follow run every iteration on this
    // many threads (0: they choose by time again).
    static void hold_threads(int threads) { held_ = threads; }
    // For the tests: the governors see this many runnable tasks of other
    // processes (-1: they look at the system again).
    static void pretend_other_tasks(int tasks) { pretended_others_ = tasks; }

    // Tasks of other processes ready to run now (-1 where the system does
    // not say), and the cores they leave to this process.
    static int other_runnable_tasks();
    static int free_cores();

private:
    enum class Phase { WarmUp, Measure, Probe, Hold };
    void change_to(int threads);
    void start_probe();

    int requested_ = 1, current_ = 1;
    bool active_ = false, held_by_test_ = false;
    Phase phase_ = Phase::WarmUp;
    int count_ = 0;             // iterations in the phase
    long hold_ = 0;             // iterations the phase Hold lasts
    double in_use_ = 0.0;       // fastest iteration of the phase Measure, s
    double probe_ = 0.0;        // fastest iteration of the phase Probe, s
    double probe_slowest_ = 0.0;
    double left_ = 0.0;         // fastest iteration of the count a change left, s
    bool changed_ = false;      // the phase Hold follows a change
    int slow_ = 0;              // iterations in a row far slower than those of the count left
    std::chrono::steady_clock::time_point start_;
    static inline int held_ = 0;
    static inline int pretended_others_ = -1;
};

}  // namespace zefra
