// The thread governor of a flow computation: it keeps the threads while they
// pay, falls back to one thread when two take longer (a machine whose other
// cores are busy), comes back when they pay again, and gives a probe up at
// once when it costs much.  And a run on one thread of the slabs that
// F 206 2 makes gives the bits of the run on two.
#include "engine/grid/thread_governor.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "tests/support/case_folder.h"
#include "tests/support/straight_channel.h"

namespace zefra {
namespace {

// Feeds a governor iterations that take time(n, threads) s; returns the
// thread count of each iteration.
template <class Time>
std::vector<int> governed(int iterations, Time time)
{
    std::vector<int> used;
    ThreadGovernor governor;
    for (long n = 1; n <= iterations; ++n) {
        used.push_back(omp_get_max_threads());
        EXPECT_EQ(governor.threads(), omp_get_max_threads());
        governor.after_iteration(n, time(n, omp_get_max_threads()));
    }
    return used;
}

// Iterations that take `two` s on the threads of F 206 and `one` s on one.
std::vector<int> governed(int iterations, double two, double one)
{
    return governed(iterations, [two, one](long, int threads) { return threads == 1 ? one : two; });
}

int count(const std::vector<int>& used, int threads)
{
    int n = 0;
    for (int t : used) n += t == threads;
    return n;
}

TEST(ThreadGovernor, KeepsTheThreadsThatPayAndDropsThoseThatDoNot)
{
    test::CaseFolder folder;
    const int before = omp_get_max_threads(), processes = NoProcessesSolver;
    NoProcessesSolver = 2;
    omp_set_num_threads(2);
    ThreadGovernor::pretend_other_tasks(0);  // the times alone decide
    // A quiet machine: two threads take 0.6 of one thread's time.  One
    // thread is tried now and then, ever more rarely: over 2000 iterations
    // at most 1 % of them.
    std::vector<int> used = governed(2000, 0.6, 1.0);
    EXPECT_LE(count(used, 1), 20);
    EXPECT_EQ(used.back(), 2);
    EXPECT_EQ(omp_get_max_threads(), 2);
    // A busy machine: two threads take 7.7 times as long.  One thread runs
    // from the third iteration (which times it) on; two are tried ever more
    // rarely, each time given up after a single iteration.
    used = governed(2000, 7.7, 1.0);
    for (int n = 2; n < 40; ++n) EXPECT_EQ(used[n], 1) << n;
    EXPECT_LE(count(used, 2), 2 + 7);
    EXPECT_EQ(omp_get_max_threads(), 2) << "the governor gives the threads of F 206 back at its end";
    const std::string log = test::log_text();
    EXPECT_NE(log.find("Threads: 1 of 2 from iteration 4 on: an iteration took 1 s on 1 and 7.7 s on 2 threads (the other cores are busy)\n"),
              std::string::npos)
        << log;
    // Beside a busy process now and then an iteration on two threads is
    // fast (here every 7th): a probe that meets one brings two threads back,
    // but two slow iterations after it take them away again.
    used = governed(2000, [](long n, int threads) { return threads == 1 ? 1.0 : n % 7 == 0 ? 0.5 : 7.7; });
    EXPECT_LE(count(used, 2), 40);
    EXPECT_NE(test::log_text().find("Threads: 1 of 2 again from iteration "), std::string::npos) << test::log_text();
    // Nearly even: no change for less than 5 %.
    used = governed(500, 1.0, 0.97);
    EXPECT_LE(count(used, 1), 12);  // six probes of two iterations
    ThreadGovernor::pretend_other_tasks(-1);
    NoProcessesSolver = processes;
    omp_set_num_threads(before);
}

// Other processes that keep all cores but one busy: the run starts on one
// thread and does not try two (each try would cost several iterations'
// time) until the cores are free again; then two come back within a hold.
TEST(ThreadGovernor, StartsOnTheCoresOtherProcessesLeaveAndTriesMoreOnlyWhenTheyAreFree)
{
    test::CaseFolder folder;
    const int before = omp_get_max_threads(), processes = NoProcessesSolver;
    NoProcessesSolver = 2;
    omp_set_num_threads(2);
    const int busy = std::max(1, omp_get_num_procs() - 1);
    ThreadGovernor::pretend_other_tasks(busy);
    EXPECT_EQ(ThreadGovernor::free_cores(), std::max(1, omp_get_num_procs()) - busy);
    std::vector<int> used = governed(300, 7.7, 1.0);
    EXPECT_EQ(count(used, 2), 0);
    EXPECT_NE(test::log_text().find("Threads: 1 of 2 from the start: other processes keep " + std::to_string(busy) + " of the "),
              std::string::npos)
        << test::log_text();
    // The other processes end at iteration 100.
    used = governed(300, [](long n, int threads) {
        if (n == 100) ThreadGovernor::pretend_other_tasks(0);
        return threads == 1 ? 1.0 : 0.6;
    });
    for (int n = 0; n < 100; ++n) EXPECT_EQ(used[n], 1) << n;
    int first_two = 0;
    while (first_two < 300 && used[first_two] != 2) ++first_two;
    EXPECT_LE(first_two, 100 + 45);
    EXPECT_EQ(used.back(), 2);
    // Without pretending, the system's own count: a number, or -1 where it
    // does not tell; never more free cores than there are.
    ThreadGovernor::pretend_other_tasks(-1);
    EXPECT_GE(ThreadGovernor::other_runnable_tasks(), -1);
    EXPECT_LE(ThreadGovernor::free_cores(), std::max(1, omp_get_num_procs()));
    NoProcessesSolver = processes;
    omp_set_num_threads(before);
}

// The channel of F 206 2, once on two threads and once held on one: the
// same iterations and the same bits in every field.
TEST(ThreadGovernor, OneThreadOnTheSlabsOfTwoGivesTheSameBits)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(2);
    auto run = [](int held) {
        ThreadGovernor::hold_threads(held);
        test::CaseFolder folder;
        test::write_straight_channel(21, 8);
        EXPECT_EQ(test::run_case("G 1 21 8 6 1\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nF 2 W\nK 1 40 5000\nK 5 0 0 0 1 0 0\n"
                                 "K 6 0 0 0 0 1 0\nF 206 2\n"),
                  1);
        ThreadGovernor::hold_threads(0);
        std::vector<double> fields;
        for (const Field3* a : {&xvel, &yvel, &zvel, &Pres, &kinen, &epsilon}) fields.insert(fields.end(), a->data(), a->data() + a->size());
        return fields;
    };
    const std::vector<double> two = run(2), one = run(1);
    EXPECT_TRUE(two == one) << "one thread on the slabs of two changes the result";
    omp_set_num_threads(before);
}

}  // namespace
}  // namespace zefra
