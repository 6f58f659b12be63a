// One process against two (and three) MPI ranks on the straight channel of
// the whole-case benchmarks, 400 x 100 x 10 = 400,000 cells: the seconds per
// outer iteration of the flow solver, their ratio, and the peak memory of
// every rank.  Built only with -DZEFRA_MPI=ON.
//
//   zefra_mpi_bench [ranks ...]      (default: 1 2)
//
// The benchmark starts itself under mpirun once per rank count and round
// (`--ranks-run`): there every rank reads the case, runs a few iterations to
// a developed field (k-epsilon, block correction), and then times blocks of
// outer iterations, the best of a few; rank 0 prints the figures.  The rank
// counts alternate over two rounds, each keeping its best.  Then the peak
// memory of every rank in a run whose free surface moves (`--surface-run`).
#include <mpi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/channel_case.h"
#include "engine/driver/entry.h"
#include "engine/flow3d/water_solve.h"
#include "engine/grid/ranks.h"
#include "engine/state/fields.h"
#include "engine/state/state.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_output.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"

namespace {

using namespace zefra;

constexpr int CellsX = 400, CellsY = 100, CellsZ = 10;
constexpr int Iterations = 5, Tries = 3, Rounds = 2;

// Outer iterations of the flow solver from the present state, writing
// nothing at the end.
void outer_iterations(int count)
{
    FlagTSC = 2;
    FlagPrint = 1;
    Iter = 1;
    iterGlobalMax = count;
    WaterSolve();
    FlagTSC = 0;
}

// Peak resident memory of this process, MB.
double peak_megabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The meetings of the ranks per outer iteration, by kind (calls, kilobytes a
// rank receives, milliseconds in them, the largest over the ranks), and what
// one meeting of each kind costs alone: the figures the weak-scaling
// estimate of the README rests on.  Rank 0 prints them.
void traffic()
{
    reset_rank_traffic();
    MPI_Barrier(MPI_COMM_WORLD);
    outer_iterations(Iterations);
    const RankTraffic t = rank_traffic();
    const RankTraffic::Kind* kinds[] = {&t.ghost, &t.share, &t.sum};
    const char* names[] = {"ghost planes", "whole-array shares", "small collectives"};
    for (int n = 0; n < 3; ++n) {
        double mine[3] = {static_cast<double>(kinds[n]->calls), kinds[n]->bytes, kinds[n]->seconds}, most[3];
        MPI_Reduce(mine, most, 3, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);
        if (rank() == 0)
            std::printf("traffic %s: %.0f calls, %.0f KB, %.1f ms per iteration\n", names[n], most[0] / Iterations, most[1] / 1024.0 / Iterations,
                        most[2] * 1e3 / Iterations);
    }
    // Alone, after a barrier, many times: one ghost exchange of one and two
    // planes, one sum in rank order, one share of a whole array; the best of
    // five blocks, so that a rank that lost its core for a moment does not
    // count.
    auto alone = [](int repeats, auto&& call) {
        double best = 1e300;
        for (int block = 0; block < 5; ++block) {
            MPI_Barrier(MPI_COMM_WORLD);
            const auto start = std::chrono::steady_clock::now();
            for (int r = 0; r < repeats; ++r) call();
            double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats, most = 0.0;
            MPI_Allreduce(&mine, &most, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
            best = std::min(best, most);
        }
        return best;
    };
    const double one = alone(200, [] { exchange_ghost_planes(xvel, 1); });
    const double two = alone(200, [] { exchange_ghost_planes(xvel, 2); });
    const double sum = alone(1000, [] { ordered_sum(1.0); });
    const double share = alone(10, [] { share_planes(xvel); });
    if (rank() == 0) {
        const double plane = static_cast<double>(xvel.extent(1)) * xvel.extent(2) * sizeof(double) / 1024.0;
        std::printf("alone: ghost exchange of 1 plane (%.1f KB) %.1f us, of 2 planes %.1f us; sum in rank order %.1f us; "
                    "share of a whole array (%.0f KB) %.2f ms\n",
                    plane, one * 1e6, two * 1e6, sum * 1e6, plane * xvel.extent(0), share * 1e3);
    }
}

// Inside mpirun, the case with its surface moving: 12 iterations, the
// surface moved after every second one (G 6 at the outflow's middle, its
// residual bound 10,000); rank 0 prints the run's peak memory of every rank.
int surface_run()
{
    if (rank() == 0)
        write_channel_case(CellsX + 1, CellsY + 1, CellsZ + 1, 0,
                           "K 5 0 0 0 1 0 0\nK 1 12 2\nG 6 " + std::to_string(CellsX + 1) + " " + std::to_string(CellsY / 2 + 1) + " " +
                               std::to_string(CellsZ + 1) + " 1 10000\n");
    MPI_Barrier(MPI_COMM_WORLD);
    char name[] = "zefra";
    char* args[] = {name, nullptr};
    run_zefra(1, args);
    const double mine = peak_megabytes();
    std::vector<double> peaks(rank_count());
    MPI_Gather(&mine, 1, MPI_DOUBLE, peaks.data(), 1, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    if (rank() == 0) {
        std::printf("seconds 0\npeaks");
        for (double p : peaks) std::printf(" %.0f", p);
        std::printf("\n");
    }
    return 0;
}

// Inside mpirun: every rank runs the case; rank 0 prints "seconds s" and
// the peak memory of every rank.
int ranks_run()
{
    // K 1 3: three iterations to a developed field; the timed blocks go on from it.
    // Written by the first rank alone, before any reads it: a rank that read
    // a file another was still writing would stop at its input alone.
    if (rank() == 0) write_channel_case(CellsX + 1, CellsY + 1, CellsZ + 1, 0, "K 5 0 0 0 1 0 0\nK 1 3 100000\n");
    MPI_Barrier(MPI_COMM_WORLD);
    char name[] = "zefra";
    char* args[] = {name, nullptr};
    run_zefra(1, args);
    // The run alone: start-up, iterations, files (the first rank gathers the
    // arrays for them, the others keep their planes).
    const double run_peak = peak_megabytes();
    double best = 1e300;
    for (int t = 0; t < Tries; ++t) {
        MPI_Barrier(MPI_COMM_WORLD);
        const auto start = std::chrono::steady_clock::now();
        outer_iterations(Iterations);
        MPI_Barrier(MPI_COMM_WORLD);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Iterations);
    }
    const double mine[3] = {run_peak, rank_traffic().resident_megabytes, peak_megabytes()};
    if (rank() == 0 && rank_count() > 1)
        std::printf("arrays %.0f of %.0f\n", rank_traffic().arrays_megabytes, rank_traffic().arrays_total_megabytes);
    std::vector<double> peaks(3 * rank_count());
    MPI_Gather(mine, 3, MPI_DOUBLE, peaks.data(), 3, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    if (rank() == 0) {
        std::printf("seconds %.4f", best);
        const char* names[3] = {"\npeaks", "\nkept", "\nblocks"};
        for (int n = 0; n < 3; ++n) {
            std::printf("%s", names[n]);
            for (int r = 0; r < rank_count(); ++r) std::printf(" %.0f", peaks[3 * r + n]);
        }
        std::printf("\n");
    }
    if (rank_count() > 1) traffic();
    return 0;
}

struct Figures {
    int ranks = 0;
    double seconds = 0.0;
    std::string peaks, kept, blocks, arrays, traffic;
};

// Starts the benchmark on `ranks` ranks in `folder` (`run`: --ranks-run or
// --surface-run); false when it failed.
bool measure(const std::string& self, const std::filesystem::path& folder, int ranks, Figures& f, const char* run = "--ranks-run")
{
    std::filesystem::create_directories(folder);
    std::string command = "cd '" + folder.string() + "' && ";
    if (geteuid() == 0) command += "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ";
    command += std::string(ZEFRA_MPIEXEC) + " --oversubscribe --bind-to none -np " + std::to_string(ranks) + " '" + self + "' " + run + " 2>stderr.txt";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char line[512];
    bool seconds = false;
    f.ranks = ranks;
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::strncmp(line, "traffic ", 8) == 0 || std::strncmp(line, "alone: ", 7) == 0) f.traffic += std::string("  ") + line;
        if (std::sscanf(line, "seconds %lf", &f.seconds) == 1) seconds = true;
        if (std::strncmp(line, "peaks", 5) == 0) f.peaks = std::string(line + 5, std::strcspn(line + 5, "\n"));
        if (std::strncmp(line, "kept", 4) == 0) f.kept = std::string(line + 4, std::strcspn(line + 4, "\n"));
        if (std::strncmp(line, "blocks", 6) == 0) f.blocks = std::string(line + 6, std::strcspn(line + 6, "\n"));
        if (std::strncmp(line, "arrays", 6) == 0) f.arrays = std::string(line + 6, std::strcspn(line + 6, "\n"));
    }
    return pclose(pipe) == 0 && seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--ranks-run") == 0) {
        RankSession session(argc, argv);
        return ranks_run();
    }
    if (argc > 1 && std::strcmp(argv[1], "--surface-run") == 0) {
        RankSession session(argc, argv);
        return surface_run();
    }
    std::vector<int> counts;
    for (int a = 1; a < argc; ++a) counts.push_back(std::max(1, std::atoi(argv[a])));
    if (counts.empty()) counts = {1, 2};
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const auto folder = std::filesystem::temp_directory_path() / ("zefra-mpi-bench-" + std::to_string(getpid()));
    std::printf("Straight channel of %d x %d x %d = %d cells, k-epsilon, seconds per outer iteration (best of %d rounds of %d blocks of %d)\n", CellsX,
                CellsY, CellsZ, CellsX * CellsY * CellsZ, Rounds, Tries, Iterations);
    // The rank counts alternate over the rounds, each keeping its best, so
    // that a machine others use as well weighs on all of them alike.
    std::vector<Figures> best(counts.size());
    for (int round = 1; round <= Rounds; ++round)
        for (std::size_t c = 0; c < counts.size(); ++c) {
            const int n = counts[c];
            Figures f;
            if (!measure(self, folder / std::to_string(n), n, f)) {
                std::printf("%d ranks: the run failed; its standard error:\n", n);
                std::fflush(stdout);
                std::system(("cat '" + (folder / std::to_string(n) / "stderr.txt").string() + "'").c_str());
                std::filesystem::remove_all(folder);
                return 1;
            }
            std::printf("round %d, %d rank%s: %.3f s per iteration\n", round, n, n == 1 ? "" : "s", f.seconds);
            std::fflush(stdout);
            if (best[c].ranks == 0 || f.seconds < best[c].seconds) best[c] = f;
        }
    for (const Figures& f : best) {
        std::printf("%d rank%s: %.3f s per iteration, %.2fx the first; peak memory per rank of the run (MB):%s", f.ranks, f.ranks == 1 ? " " : "s",
                    f.seconds, best.front().seconds / f.seconds, f.peaks.c_str());
        // Resident at the end of the iterations, each rank keeping its own
        // planes (the run's peak includes the whole arrays of the start-up,
        // and on the first rank those of the files); the timed blocks after
        // the run begin with whole arrays on every rank.
        if (f.ranks > 1)
            std::printf("; in the iterations (MB):%s, of them field arrays on the first rank%s MB; with the timed blocks (MB):%s", f.kept.c_str(),
                        f.arrays.c_str(), f.blocks.c_str());
        std::printf("\n");
    }
    for (const Figures& f : best)
        if (!f.traffic.empty()) std::printf("%d ranks, the meetings of the ranks (largest over the ranks):\n%s", f.ranks, f.traffic.c_str());
    // The memory of a run whose surface moves: each rank moves its part.
    for (int n : counts) {
        Figures f;
        if (measure(self, folder / ("surface" + std::to_string(n)), n, f, "--surface-run"))
            std::printf("%d rank%s, the surface moved after every second of 12 iterations: peak memory per rank of the run (MB):%s\n", n,
                        n == 1 ? " " : "s", f.peaks.c_str());
        else
            std::printf("%d ranks, the surface moving: the run failed\n", n);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
