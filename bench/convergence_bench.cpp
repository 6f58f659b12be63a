// Outer iterations to convergence, the figures users meet first: the
// 96,000-cell straight channel (120 x 40 x 20 cells, 5 m x 1 m x 0.1 m) with
// the pressure block correction only, with the settings the README
// recommends for rivers and with those it recommends for long reaches of thin
// cells (k and epsilon joined, rising to 0.95), each against the stored single-core time of a
// general-purpose finite-volume code on the same cells; and the meander
// example with its own settings on one and on two threads.  Each run is the
// zefra executable in a process of its own.  Prints a table with the
// iterations, the seconds, the ratio to the reference and the memory per cell
// (what the engine allocated, and the process's peak resident set).  `--benchmark_filter=MeanderDefaults` runs
// the meander with the default settings as well (about 24,000 iterations).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/channel_case.h"

extern char** environ;

namespace {

// simpleFoam of OpenFOAM 1912 on the same 96,000 cells, one core of the
// 2-core development machine, measured by the team in December 2026: 218
// iterations in 313 s.  The README says how to measure it again.
constexpr double reference_seconds = 313.0;
constexpr int reference_iterations = 218;

// The settings the README recommends for rivers: block correction of the
// pressure, the line solver, k and epsilon relaxed at 0.8; and for long
// reaches of thin cells k and epsilon joined, every factor rising to 0.95
// (0.1 for the pressure) over the first 30 iterations.
const char* const recommended = "K 5 0 0 0 1 0 0\nK 10 N\nK 3 0.8 0.8 0.8 0.2 0.8 0.8\n";
const char* const joined = "K 5 0 0 0 1 0 0\nK 10 N\nK 3 0.95 0.95 0.95 0.1 0.95 0.95\nK 7 J 30\n";

struct Outcome {
    long iterations = 0;
    double seconds = 0.0;
    double allocated_mb = 0.0;  // the engine's own figure in boogie
    double peak_mb = 0.0;       // the largest resident set of the process
};

// Runs the zefra executable in the current folder as its own process, so
// that its peak memory is its own.
Outcome run_here()
{
    Outcome o;
    char program[] = ZEFRA_EXECUTABLE;
    char* argv[] = {program, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "zefra.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&child, program, &actions, nullptr, argv, environ) != 0) return o;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peak_mb = usage.ru_maxrss / 1024.0;
    std::ifstream log("boogie");
    std::string line;
    const std::string allocated = "Have allocated";
    while (std::getline(log, line)) {
        if (line.find(allocated) != std::string::npos) std::sscanf(line.c_str() + line.find(allocated) + allocated.size(), "%lf", &o.allocated_mb);
    }
    // The end line: "zefra: W converged at iteration N ..." (or "... the
    // iteration limit N ...").
    std::ifstream end_line("zefra.stderr");
    while (std::getline(end_line, line))
        for (const char* mark : {"converged at iteration ", "iteration limit "})
            if (line.find(mark) != std::string::npos) o.iterations = std::atol(line.c_str() + line.find(mark) + std::string(mark).size());
    return o;
}

// The meander example from the source tree, with `extra` put before its run
// letters (and its plot file left out); with `defaults`, without the K, F 15
// and G 6 data sets that make it converge faster.
Outcome run_meander(const std::string& extra, bool defaults = false)
{
    const std::filesystem::path example = std::filesystem::path(ZEFRA_SOURCE_DIR) / "examples" / "meander_banks";
    std::filesystem::copy_file(example / "koordina", "koordina", std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(example / "control");
    std::ostringstream out;
    std::string line, letters;
    while (std::getline(in, line)) {
        const bool speeds_up = line.rfind("K ", 0) == 0 || line.rfind("F 15", 0) == 0 || line.rfind("G 6", 0) == 0;
        if (line.rfind("F 2 ", 0) == 0)
            letters = line;
        else if (line.rfind("F 48", 0) != 0 && !(defaults && speeds_up))
            out << line << '\n';
    }
    std::ofstream("control") << out.str() << extra << letters << '\n';
    return run_here();
}

class Folder {
   public:
    explicit Folder(const char* name) : home_(std::filesystem::current_path())
    {
        const auto folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~Folder() { std::filesystem::current_path(home_); }

   private:
    std::filesystem::path home_;
};

void print_row(const char* what, const Outcome& o, double cells, bool against_reference)
{
    std::printf("%-58s %7ld %9.1f s", what, o.iterations, o.seconds);
    if (against_reference) std::printf(" %8.3f", o.seconds / reference_seconds);
    else std::printf("         ");
    std::printf(" %7.2f KB/cell %7.2f KB/cell\n", 1024.0 * o.allocated_mb / cells, 1024.0 * o.peak_mb / cells);
}

void BM_ConvergenceGoals(benchmark::State& state)
{
    Folder here("zefra-convergence-bench");
    Outcome block, best, fast, meander1, meander2;
    const double channel_cells = 120.0 * 40 * 20, meander_cells = 80.0 * 24 * 8;
    for (auto _ : state) {
        write_channel_case(121, 41, 21, 0, "F 206 1\nK 5 0 0 0 1 0 0\n");
        block = run_here();
        write_channel_case(121, 41, 21, 0, std::string("F 206 1\n") + recommended);
        best = run_here();
        write_channel_case(121, 41, 21, 0, std::string("F 206 1\n") + joined);
        fast = run_here();
        meander1 = run_meander("F 206 1\n");
        meander2 = run_meander("F 206 2\n");
    }
    std::printf("\n%-58s %7s %11s %8s %15s %15s\n", "case", "iters", "time", "ratio", "allocated", "peak resident");
    std::printf("%-58s %7d %9.1f s %8.3f\n", "96,000-cell channel, reference code on one core (stored)", reference_iterations, reference_seconds, 1.0);
    print_row("96,000-cell channel, K 5 only, 1 thread", block, channel_cells, true);
    print_row("96,000-cell channel, recommended settings, 1 thread", best, channel_cells, true);
    print_row("96,000-cell channel, joined k-eps rising to 0.95, 1 thread", fast, channel_cells, true);
    print_row("meander example, its settings, 1 thread", meander1, meander_cells, false);
    print_row("meander example, its settings, 2 threads", meander2, meander_cells, false);
    std::printf("two threads against one on the meander: %.2f\n", meander1.seconds / meander2.seconds);
    state.counters["channel_iterations"] = double(best.iterations);
    state.counters["channel_ratio"] = best.seconds / reference_seconds;
    state.counters["channel_joined_iterations"] = double(fast.iterations);
    state.counters["channel_joined_ratio"] = fast.seconds / reference_seconds;
    state.counters["meander_iterations"] = double(meander2.iterations);
    state.counters["meander_s_2_threads"] = meander2.seconds;
}

void BM_MeanderDefaults(benchmark::State& state)
{
    Folder here("zefra-convergence-bench");
    Outcome o;
    for (auto _ : state) o = run_meander("F 206 2\n", true);
    state.counters["iterations"] = double(o.iterations);
    state.counters["seconds"] = o.seconds;
}

BENCHMARK(BM_ConvergenceGoals)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MeanderDefaults)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
