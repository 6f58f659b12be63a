// Two threads (F 206 2) against one on the channel of about 100,000 cells,
// on a quiet machine and beside a process that keeps one core busy: the
// seconds per outer iteration of the flow solver over a few hundred
// iterations, the thread governor included.  One thread and two alternate
// within one run, so that the ratios hold on a machine others use as well.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/channel_case.h"
#include "engine/driver/entry.h"
#include "engine/flow3d/water_solve.h"
#include "engine/grid/thread_governor.h"
#include "engine/state/state.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_output.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"

namespace {

using namespace zefra;

// Seconds per outer iteration of `count` iterations from the present state.
double seconds_per_iteration(int count)
{
    FlagTSC = 2;  // continue from Iter, write nothing at the end
    FlagPrint = 1;
    Iter = 1;
    iterGlobalMax = count;
    const auto start = std::chrono::steady_clock::now();
    WaterSolve();
    FlagTSC = 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

// A process that keeps one core busy until it is stopped.
pid_t busy_process()
{
    const pid_t pid = fork();
    if (pid == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
    }
    return pid;
}

int governor_changes()
{
    std::ifstream log("boogie");
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.rfind("Threads: ", 0) == 0;
    return n;
}

void BM_TwoThreadsBesideABusyProcess(benchmark::State& state)
{
    const int iterations = static_cast<int>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() / "zefra-busy-bench";
    std::filesystem::create_directories(folder);
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    omp_set_num_threads(2);
    double quiet[2] = {}, busy[3] = {};  // one thread, two governed, two held
    int changes = 0;
    for (auto _ : state) {
        reset_state();
        // F 211: a criterion no run reaches, so that every call runs all its iterations.
        write_channel_case(201, 51, 11, 0, "K 5 0 0 0 1 0 0\nK 1 3 100000\nF 206 2\nF 211 1e-14\n");
        char name[] = "zefra";
        char* argv[] = {name, nullptr};
        run_zefra(1, argv);
        for (int t = 0; t < 2; ++t) {
            NoProcessesSolver = 0;
            quiet[0] += seconds_per_iteration(iterations) / 2;
            NoProcessesSolver = 2;
            quiet[1] += seconds_per_iteration(iterations) / 2;
        }
        const pid_t other = busy_process();
        const int before = governor_changes();
        for (int t = 0; t < 2; ++t) {
            NoProcessesSolver = 0;
            busy[0] += seconds_per_iteration(iterations) / 2;
            NoProcessesSolver = 2;
            busy[1] += seconds_per_iteration(iterations) / 2;
        }
        changes = governor_changes() - before;
        // Two threads held, as before there was a governor.
        ThreadGovernor::hold_threads(2);
        busy[2] = seconds_per_iteration(iterations / 3);
        ThreadGovernor::hold_threads(0);
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
    std::printf("\n200 x 50 x 10 cells, %d outer iterations each:    1 thread    2 threads   speed-up\n", iterations);
    std::printf("quiet machine                               %8.1f ms %9.1f ms %9.2f\n", 1e3 * quiet[0], 1e3 * quiet[1], quiet[0] / quiet[1]);
    std::printf("beside a process that keeps a core busy     %8.1f ms %9.1f ms %9.2f   (%d changes of the thread count)\n", 1e3 * busy[0],
                1e3 * busy[1], busy[0] / busy[1], changes);
    std::printf("the same, two threads held (no governor)    %8.1f ms %9.1f ms %9.2f\n", 1e3 * busy[0], 1e3 * busy[2], busy[0] / busy[2]);
    state.counters["quiet speed-up"] = quiet[0] / quiet[1];
    state.counters["busy speed-up"] = busy[0] / busy[1];
    state.counters["busy speed-up held"] = busy[0] / busy[2];
    std::filesystem::current_path(home);
}

BENCHMARK(BM_TwoThreadsBesideABusyProcess)->ArgNames({"iterations"})->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
