// The flow on MPI ranks (the build with -DZEFRA_MPI=ON): the real executable
// under mpirun on the straight channel of the examples, against the same
// case on one process.  Built only into the MPI build.
#ifdef ZEFRA_MPI

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/rank_runs.h"

namespace zefra::test {
namespace {

namespace fs = std::filesystem;

const std::string Example = ZEFRA_SOURCE_DIR "/examples/straight_channel";

// The example's channel (20 cross-sections of cells, 20 cells wide, 11
// layers) with the result file written at the end, under a rigid lid unless
// `free_surface`; `reference` replaces the node where the level is held
// (G 6: node line i = 21, row 10).
std::string channel_control(bool free_surface, const std::string& extra = "", const std::string& reference = "")
{
    std::istringstream in(read_file(Example + "/control"));
    std::string text, line;
    while (std::getline(in, line)) {
        if (!free_surface && (line.rfind("K 1 ", 0) == 0 || line.rfind("G 6 ", 0) == 0 || line.rfind("F 142 ", 0) == 0)) continue;
        if (!reference.empty() && line.rfind("G 6 ", 0) == 0) line = "G 6 " + reference + " 12 1 10000";
        if (line.rfind("F 48 ", 0) == 0) line = "F 48 0   the result file";
        if (line.rfind("F 2 ", 0) == 0) continue;
        text += line + "\n";
    }
    return text + extra + "F 2 W\n";
}

// Files of a case besides `control` and `koordina`: name and text.
using Files = std::vector<std::pair<std::string, std::string>>;

// The same with `control`, the example's grid and `files` written there first.
RankRun run_in(const std::string& folder, const std::string& control, int ranks, const Files& files = {})
{
    fs::create_directory(folder);
    write_file(folder + "/control", control);
    for (const auto& [name, text] : files) write_file(folder + "/" + name, text);
    fs::copy_file(Example + "/koordina", folder + "/koordina", fs::copy_options::overwrite_existing);
    return run_on_ranks(folder, ranks);
}

// The columns of the result file: u, v, w, k, epsilon, eddy viscosity, the
// three face fluxes and the pressure of every inner cell (the ghost cells
// outside the grid's corners hold no flow: their pressure differs between
// runs on threads and without), column by column.
constexpr int ResultColumns = 10;
const char* const ColumnNames[ResultColumns] = {"u", "v", "w", "k", "epsilon", "eddy viscosity", "flow1", "flow2", "flow3", "pressure"};

std::vector<std::vector<double>> result_columns(const std::string& result)
{
    std::vector<std::vector<double>> c(ResultColumns);
    std::istringstream in(result);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("G ", 0) != 0) continue;
        int i, j, k;
        double v[ResultColumns];
        if (std::sscanf(line.c_str(), "G %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &i, &j, &k, &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7], &v[8], &v[9]) == 13 &&
            i >= 2 && i <= 21 && j >= 2 && j <= 21 && k >= 2 && k <= 12)
            for (int n = 0; n < ResultColumns; ++n) c[n].push_back(v[n]);
    }
    return c;
}

// The velocities u, v, w of the result file.
std::vector<double> velocities(const std::vector<std::vector<double>>& c)
{
    std::vector<double> v;
    for (int n = 0; n < 3; ++n) v.insert(v.end(), c[n].begin(), c[n].end());
    return v;
}

double largest(const std::vector<double>& v)
{
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

double largest_difference(const std::vector<double>& a, const std::vector<double>& b)
{
    double m = 0.0;
    for (std::size_t n = 0; n < std::min(a.size(), b.size()); ++n) m = std::max(m, std::fabs(a[n] - b[n]));
    return m;
}

// The iteration of "W converged at iteration N" in the end line, or -1.
long converged_at(const std::string& text)
{
    const std::size_t at = text.find("W converged at iteration ");
    return at == std::string::npos ? -1 : std::stol(text.substr(at + 25));
}

// The log's account of what the first rank exchanged with the others: the
// figures the README's estimate for many ranks rests on.  Per outer
// iteration 200 exchanges of ghost planes for the passes of the point
// sweeps, and a meeting after each of the `steps` steps that computed the
// rank's planes (24, 27 with the second neighbours of a second-order
// scheme, 25 with the pressure of porous cells), whatever the number of
// ranks.  A steady flow keeps each rank to its own planes: those meetings
// exchange ghost planes, no whole arrays are shared (the one share at the
// end for the files is less than one per iteration), and 41 small
// collectives add the discharges, the continuity defect and the pressure
// level.  The cyclic channel and the pressure of porous cells keep whole
// arrays (`whole`): the meetings share them, with 35 small collectives.
// A moving surface (`moves`) adds about ten after each move, each rank
// moving its own part of it: the reference level and least depth, the
// measure, the discharges at both ends before and after, the nodes held at
// the least depth, the node values of the plot files, the residual scales
// of the moved inflow face and the boundary values on the moved grid.
// The first rank has one neighbour and receives one to four planes of
// 24 x 15 values from it each time.
void expect_meetings(const std::string& log, int ranks, const std::string& where, int steps, bool whole = false, bool moves = false)
{
    const std::size_t at = log.find("\nRanks: ");
    ASSERT_NE(at, std::string::npos) << where << ": no account of the meetings of the ranks";
    int n = 0;
    double exchanges = 0, kilobytes = 0, shares = 0, megabytes = 0, collectives = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + 1,
                          "Ranks: %d ranks, per outer iteration %lf exchanges of ghost planes (%lf KB received each), %lf shares of whole "
                          "arrays (%lf MB received), %lf small collectives",
                          &n, &exchanges, &kilobytes, &shares, &megabytes, &collectives),
              6)
        << log.substr(at, 300);
    EXPECT_EQ(n, ranks) << where;
    const bool kept = log.find("Ranks: each kept its own planes: field arrays resident ") != std::string::npos;
    EXPECT_EQ(kept, !whole) << where;
    if (moves && !whole) {
        // A move exchanges the node lines and the fluxes of the moved grid.
        EXPECT_GE(exchanges, 200 + steps) << where;
        EXPECT_LE(exchanges, 200 + steps + 3) << where;
    } else {
        EXPECT_EQ(exchanges, whole ? 200 : 200 + steps) << where;
    }
    EXPECT_EQ(shares, whole ? steps : 0) << where;
    if (moves && !whole) {
        EXPECT_GE(collectives, 41) << where;
        EXPECT_LE(collectives, 41 + 12) << where;
    } else {
        EXPECT_EQ(collectives, whole ? 35 : 41) << where;
    }
    const double plane = 24 * 15 * 8 / 1024.0;
    EXPECT_GE(kilobytes, plane - 0.05) << where;
    EXPECT_LE(kilobytes, (whole ? 2 : 4 * 12) * plane + 0.05) << where;
    if (whole) {
        EXPECT_GT(megabytes, 0.0) << where;
    }
}

// The runs of one case on 0 (no mpirun), 1, 2 and 3 ranks, and a second run
// on each rank count; the iterations of the serial run go to `serial_out`.
// `steps` is the number of steps a flow iteration meets the others after.
void compare_ranks(const char* name, bool free_surface, const std::string& extra = "", const std::string& held_at = "", int steps = 24,
                   long* serial_out = nullptr)
{
    CaseFolder folder;
    const std::string control = channel_control(free_surface, extra, held_at);
    const RankRun serial = run_in(folder.path() + "/serial", control, 0);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    const long serial_iterations = converged_at(serial.stderr_text);
    ASSERT_GT(serial_iterations, 0) << serial.stderr_text;
    if (serial_out) *serial_out = serial_iterations;
    const std::vector<std::vector<double>> reference = result_columns(serial.file("result"));
    ASSERT_EQ(reference[0].size(), 20u * 20u * 11u);
    const double speed = largest(velocities(reference));

    // One rank is the serial build.
    const RankRun one = run_in(folder.path() + "/one", control, 1);
    EXPECT_EQ(one.status, 1) << one.stderr_text;
    EXPECT_TRUE(one.file("result") == serial.file("result")) << name << ": one rank differs from the serial run";

    for (int ranks : {2, 3}) {
        const std::string where = std::string(name) + " on " + std::to_string(ranks) + " ranks";
        const RankRun a = run_in(folder.path() + "/a" + std::to_string(ranks), control, ranks);
        const RankRun b = run_in(folder.path() + "/b" + std::to_string(ranks), control, ranks);
        ASSERT_EQ(a.status, 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(zefra_end_lines(a.stderr_text), 1) << where << ": " << a.stderr_text;
        const long iterations = converged_at(a.stderr_text);
        ASSERT_GT(iterations, 0) << where << ": " << a.stderr_text;
        EXPECT_LE(iterations, serial_iterations + serial_iterations / 10) << where;
        // The same flow: the largest velocity difference a thousandth of the
        // largest speed at most (the convergence criterion is 1e-3 of the
        // momentum scale); the figures measured are some 1e-6 m/s.
        const std::vector<std::vector<double>> c = result_columns(a.file("result"));
        ASSERT_EQ(c[0].size(), reference[0].size()) << where;
        const double difference = largest_difference(velocities(c), velocities(reference));
        EXPECT_LT(difference, 1e-3 * speed) << where << ": iterations " << iterations << " (serial " << serial_iterations << ")";
        // Every other field as closely, against its own largest magnitude
        // (a plane a rank did not take from its owner shows in the pressure).
        for (int n = 3; n < ResultColumns; ++n)
            EXPECT_LT(largest_difference(c[n], reference[n]), 1e-3 * largest(reference[n])) << where << ": " << ColumnNames[n];
        const double pressure = largest_difference(c[9], reference[9]);
        std::printf("%s: %ld iterations (serial %ld), largest velocity difference %.2e m/s of %.3f m/s, pressure %.2e Pa of %.0f Pa\n",
                    where.c_str(), iterations, serial_iterations, difference, speed, pressure, largest(reference[9]));
        // Ranks do not depend on timing: two runs give the same files.
        EXPECT_TRUE(a.file("result") == b.file("result")) << where << ": two runs differ";
        EXPECT_TRUE(read_file(a.folder + "/ParaView3.vtk") == read_file(b.folder + "/ParaView3.vtk")) << where << ": two plot files differ";
        // Only the first rank writes: one log, the end line at its end.
        EXPECT_EQ(last_line(a.log()), last_line(a.stderr_text.substr(0, a.stderr_text.find('\n')))) << where;
        expect_meetings(a.log(), ranks, where, steps, extra.find("F 174") != std::string::npos, free_surface);
    }
}

TEST(MpiRanks, RigidLidChannelMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_ranks("rigid lid", false);
}

TEST(MpiRanks, FreeSurfaceChannelMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_ranks("free surface", true);
}

// The surface moved after every iteration (F 36 2): each rank moves the
// nodes of its own cross-sections and takes those beside them from its
// neighbours; the flow and the surface are those of one process, and no
// whole array is shared.
TEST(MpiRanks, SurfaceMovedEveryIterationMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_ranks("surface moved every iteration", true, "F 36 2\n");
}

// The same with the weight of the water in the pressure (F 36 3): a move
// lowers the pressure of each cell of the held planes by the rise of its
// centre, on each rank alike.
TEST(MpiRanks, SurfaceWithTheWeightInThePressureMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_ranks("weight in the pressure", true, "F 36 3\n");
}

// The plot file with every field of the cells it can show, written by the
// first rank from the arrays it gathers for the files (the work space of the
// equations it leaves in parts): every figure as one process writes it,
// within the convergence of the ranks' sweeps.
TEST(MpiRanks, PlotFileOfEveryFieldMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    std::string control = channel_control(true);
    control.insert(control.rfind("F 2 W"), "F 48 10\nG 24 16 m 0 0 k 0 0 d 0 0 p 0 0 y 0 0 V 0 0 u 0 0 w 0 0 e 0 0 I 0 0 D 0 0 F 0 0 h 0 0 r 0 0 v 0 0 z 0 0\n");
    const RankRun serial = run_in(folder.path() + "/serial", control, 0);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    auto tokens = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string t; in >> t;) all.push_back(t);
        return all;
    };
    const std::vector<std::string> reference = tokens(read_file(serial.folder + "/ParaView3.vtk"));
    ASSERT_GT(reference.size(), 100000u);
    for (int ranks : {2, 3}) {
        const RankRun r = run_in(folder.path() + "/r" + std::to_string(ranks), control, ranks);
        ASSERT_EQ(r.status, 1) << r.stderr_text;
        const std::vector<std::string> plot = tokens(read_file(r.folder + "/ParaView3.vtk"));
        ASSERT_EQ(plot.size(), reference.size()) << ranks << " ranks";
        double worst = 0.0;
        for (std::size_t n = 0; n < plot.size(); ++n) {
            char* end = nullptr;
            const double a = std::strtod(reference[n].c_str(), &end);
            if (end == reference[n].c_str() || *end != '\0') {
                ASSERT_EQ(plot[n], reference[n]) << ranks << " ranks, word " << n;
                continue;
            }
            worst = std::max(worst, std::fabs(std::strtod(plot[n].c_str(), nullptr) - a) / (1e-6 + std::fabs(a)));
        }
        // Measured 6e-6 (a k of 0.0162227 against 0.0162226); a field the
        // first rank had not gathered would read 0 in the others' planes.
        EXPECT_LT(worst, 1e-4) << ranks << " ranks";
        std::printf("plot file of 16 fields on %d ranks: largest relative difference %.1e\n", ranks, worst);
    }
}

// The level held at node line 11 in mid-channel: on the border of the two
// ranks' cells (cells 2 ... 11 and 12 ... 21), inside the middle one of
// three (cells 8 ... 13).  The surface of every rank moves by the level of
// that node.
TEST(MpiRanks, FreeSurfaceHeldInTheMiddleRankMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_ranks("free surface held at node line 11", true, "", "11 10");
}

// Second-order upwind coefficients (stencils two cross-sections deep) and
// two threads inside every rank.
TEST(MpiRanks, SecondOrderSchemeOnThreadsInsideRanksMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_ranks("second order on threads", false, "K 6 0 0 0 0 1 1\nF 206 2\n", "", 27);
}

// k and epsilon joined, every relaxation factor rising to 0.95: the copy of
// k the epsilon equation reads is the rank's held planes.
TEST(MpiRanks, JoinedKAndEpsilonAtHighRelaxationMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_ranks("k and epsilon joined", true, "K 3 0.95 0.95 0.95 0.1 0.95 0.95\nK 7 J 30\n");
}

// A long channel, 120 cross-sections of cells: each of 3 ranks holds its 40
// planes and 4 on each side, and the pages of the other planes of its field
// arrays take no memory while the flow converges, nor, but on the first
// rank, when the files are written.  The flow is that of one process.
// `extra`: data sets added to the channel's.
void expect_each_rank_holds_its_part(const std::string& extra)
{
    CaseFolder folder;
    const int x = 121, y = 17;  // node lines (6 levels)
    std::string grid;
    char line[160];
    for (int i = 1; i <= x; ++i)
        for (int j = 1; j <= y; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.3f %.3f %.6f\n", i, j, 2.0 * (i - 1), 1.0 * (j - 1), 10.0 - 0.0005 * 2.0 * (i - 1));
            grid += line;
        }
    const std::string control = "G 1 121 17 6 1\nG 3 0 20 40 60 80 100\nW 1 35 16.0 11.88\nF 2 W\nK 1 3000 100000\nK 5 0 0 0 1 0 0\n"
                                "F 48 0\n" + extra;
    std::vector<std::vector<std::vector<double>>> results;
    long serial_iterations = 0;
    for (int ranks : {0, 3}) {
        const std::string at = folder.path() + "/" + std::to_string(ranks);
        fs::create_directory(at);
        write_file(at + "/koordina", grid);
        write_file(at + "/control", control);
        const RankRun run = run_on_ranks(at, ranks);
        ASSERT_EQ(run.status, 1) << run.stderr_text;
        const long iterations = converged_at(run.stderr_text);
        ASSERT_GT(iterations, 0) << run.stderr_text;
        results.push_back(numeric_records(run.file("result"), "G "));
        if (ranks == 0) {
            serial_iterations = iterations;
            continue;
        }
        EXPECT_LE(iterations, serial_iterations + serial_iterations / 10);
        const std::string log = run.log();
        const std::size_t kept = log.find("Ranks: each kept its own planes: field arrays resident ");
        ASSERT_NE(kept, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        double held[3] = {}, total = 0.0;
        ASSERT_EQ(std::sscanf(log.c_str() + kept, "Ranks: each kept its own planes: field arrays resident %lf, %lf, %lf MB of %lf MB", &held[0],
                              &held[1], &held[2], &total),
                  4)
            << log.substr(kept, 200);
        // 48 of the 124 planes of an array for the middle rank, 46 (with the
        // inflow planes) and 47 (with the outflow planes) for the others:
        // 0.39 of the whole.  The arrays of the plan (one plane index) and
        // the smallest blocks stay whole, and a memory page holds 3 planes of
        // this narrow channel: 0.39 to 0.42 measured, against the whole on
        // every rank before.
        for (double h : held) {
            EXPECT_LT(h, 0.5 * total) << "of " << total << " MB";
            EXPECT_GT(h, 0.3 * total) << "of " << total << " MB";
        }
        // The run ends with the flow: only the first rank, which writes the
        // files, gathers the whole arrays; the others peak lower by about
        // the planes they never take (3 MB of the 8.8 MB measured).
        const std::size_t end = log.find("Ranks: at the end of the run the processes hold ");
        ASSERT_NE(end, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        double now[3] = {}, peak[3] = {};
        ASSERT_EQ(std::sscanf(log.c_str() + end, "Ranks: at the end of the run the processes hold %lf, %lf, %lf MB; their peaks %lf, %lf, %lf MB",
                              &now[0], &now[1], &now[2], &peak[0], &peak[1], &peak[2]),
                  6)
            << log.substr(end, 200);
        for (int r : {1, 2}) EXPECT_LT(peak[r], peak[0] - 0.2 * total) << "rank " << r << ": " << log.substr(end, 120);
        // Nor do they take them at the start: the start-up computes the
        // cells of their planes alone, so that they peak at what they hold
        // in the iterations (the whole arrays of the start-up were half of
        // the field arrays above that).
        for (int r : {1, 2}) EXPECT_LT(peak[r] - now[r], 0.1 * total) << "rank " << r << ": " << log.substr(end, 120);
        std::printf("field arrays resident on 3 ranks: %.2f, %.2f, %.2f MB of %.2f MB; %ld iterations (serial %ld); at the end %.1f, %.1f, %.1f MB, "
                    "peaks %.1f, %.1f, %.1f MB\n",
                    held[0], held[1], held[2], total, iterations, serial_iterations, now[0], now[1], now[2], peak[0], peak[1], peak[2]);
    }
    // The velocities (the columns after i, j, k) of every cell, ghost cells included.
    const Difference d = compare_records(results[0], results[1], 3, 6);
    EXPECT_GT(d.magnitude, 0.5);
    EXPECT_LT(d.largest, 1e-6 * d.magnitude) << "largest velocity difference against one process";
    std::printf("largest velocity difference %.2e m/s of %.3f m/s\n", d.largest, d.magnitude);
}

TEST(MpiRanks, EachRankHoldsTheMemoryOfItsPartOfTheRiver)
{
    ZEFRA_HEAVY_CASE();
    expect_each_rank_holds_its_part("");
}

// The same with the surface moved after every iteration: each rank moves
// its part of it, and none takes the whole arrays for a move.
TEST(MpiRanks, EachRankHoldsItsPartWhileTheSurfaceMoves)
{
    ZEFRA_HEAVY_CASE();
    expect_each_rank_holds_its_part("F 36 2\n");
}

// A cyclic channel: each time the flow has converged, the outflow profile
// of the last rank's last cross-section becomes the inflow of the first
// rank (F 174 -2, twice before the run ends); or every 7th iteration
// (F 174 7), before the boundary values of the iteration.  Both take more
// iterations than the channel without (the profile fed back disturbs the
// settled flow), on one process and on ranks alike.
TEST(MpiRanks, CyclicChannelMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    const RankRun plain = run_in(folder.path() + "/plain", channel_control(false), 0);
    const long plain_iterations = converged_at(plain.stderr_text);
    ASSERT_GT(plain_iterations, 0) << plain.stderr_text;
    long recycled = 0, fed_back = 0;
    compare_ranks("cyclic channel", false, "F 174 -2\n", "", 24, &recycled);
    compare_ranks("cyclic inflow every 7 iterations", false, "F 174 7\n", "", 24, &fed_back);
    EXPECT_GT(recycled, plain_iterations + 10) << "the converged outflow profile was not fed back";
    EXPECT_GT(fed_back, plain_iterations) << "the outflow profile was not fed back every 7 iterations";
}

// Plants whose stems (1000 per m2, 3 cm thick) leave their cells a porosity
// below the limit of F 133: the pressure of those cells comes from their
// neighbours in 30 loops of sweeps instead of the correction.  The stand
// fills the lower half of the depth in cells 8 ... 14 of rows 2 ... 9,
// across the border of 2 ranks (cells 2 ... 11 | 12 ... 21) and both
// borders of 3 (2 ... 7 | 8 ... 13 | 14 ... 21).
std::string plant_stand()
{
    std::string text;
    for (int i = 8; i <= 14; ++i)
        for (int j = 2; j <= 9; ++j) text += "V " + std::to_string(i) + " " + std::to_string(j) + " 90 95 100.5 101  1000 0.03 1.0 1.33\n";
    return text;
}

// The porous cells' pressure does not follow the correction, so their mass
// defect keeps the correction's residual near 0.2 (on one process too): the
// runs are compared at the iteration limit, 300, where the flow still
// changes by about 1e-3 m/s an iteration, against what one process changes
// in its last 20 iterations.  The ranks share the pressure and the
// correction's coefficients once more an iteration, for the sweeps of the
// porous cells every rank runs whole.
TEST(MpiRanks, PressureOfPorousCellsMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    const Files stand = {{"vegdata", plant_stand()}};
    const std::string limit = "F 115 1\nK 1 300 100000\n";
    const std::string control = channel_control(false, limit + "F 133 0.5 30\n");
    const RankRun serial = run_in(folder.path() + "/serial", control, 0, stand);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    ASSERT_NE(serial.stderr_text.find("W stopped at the iteration limit 300"), std::string::npos) << serial.stderr_text;
    const std::vector<std::vector<double>> reference = result_columns(serial.file("result"));
    ASSERT_EQ(reference[0].size(), 20u * 20u * 11u);
    const double speed = largest(velocities(reference));
    // The same plants without the porous pressure: how much it changes.
    const RankRun plants = run_in(folder.path() + "/plants", channel_control(false, limit), 0, stand);
    ASSERT_EQ(plants.status, 1) << plants.stderr_text;
    const std::vector<std::vector<double>> without = result_columns(plants.file("result"));
    ASSERT_EQ(without[0].size(), reference[0].size());
    const double porous_effect = largest_difference(velocities(without), velocities(reference));
    EXPECT_GT(porous_effect, 1e-2 * speed) << "the porous pressure changes nothing";
    // What the last 20 iterations of one process change in every field.
    std::string earlier = control;
    earlier.replace(earlier.find("K 1 300 "), 8, "K 1 280 ");
    const RankRun before = run_in(folder.path() + "/before", earlier, 0, stand);
    ASSERT_EQ(before.status, 1) << before.stderr_text;
    const std::vector<std::vector<double>> drifted = result_columns(before.file("result"));
    ASSERT_EQ(drifted[0].size(), reference[0].size());

    for (int ranks : {2, 3}) {
        const std::string where = "porous cells on " + std::to_string(ranks) + " ranks";
        const RankRun a = run_in(folder.path() + "/a" + std::to_string(ranks), control, ranks, stand);
        const RankRun b = run_in(folder.path() + "/b" + std::to_string(ranks), control, ranks, stand);
        ASSERT_EQ(a.status, 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(zefra_end_lines(a.stderr_text), 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(a.log().find("Not on MPI ranks yet"), std::string::npos) << where;
        EXPECT_NE(a.stderr_text.find("W stopped at the iteration limit 300"), std::string::npos) << where << ": " << a.stderr_text;
        const std::vector<std::vector<double>> c = result_columns(a.file("result"));
        ASSERT_EQ(c[0].size(), reference[0].size()) << where;
        // The velocities within a thousandth of the largest speed (the
        // convergence criterion), the pressure within a thousandth of its
        // largest; every field closer to one process than one process to
        // itself 20 iterations before.
        const double difference = largest_difference(velocities(c), velocities(reference));
        EXPECT_LT(difference, 1e-3 * speed) << where;
        EXPECT_LT(largest_difference(c[9], reference[9]), 1e-3 * largest(reference[9])) << where << ": pressure";
        double closest = 0.0;  // the largest share of the drift
        int field = 0;
        for (int n = 0; n < ResultColumns; ++n) {
            const double drift = largest_difference(drifted[n], reference[n]), apart = largest_difference(c[n], reference[n]);
            EXPECT_LT(apart, drift) << where << ": " << ColumnNames[n];
            if (apart / drift > closest) {
                closest = apart / drift;
                field = n;
            }
        }
        std::printf("%s: largest velocity difference %.2e m/s of %.3f m/s (the porous pressure itself changes them by %.2e m/s), pressure "
                    "%.2e Pa of %.0f Pa; at most %.2f of what one process changes in 20 iterations (%s)\n",
                    where.c_str(), difference, speed, porous_effect, largest_difference(c[9], reference[9]), largest(reference[9]), closest,
                    ColumnNames[field]);
        EXPECT_TRUE(a.file("result") == b.file("result")) << where << ": two runs differ";
        EXPECT_TRUE(a.file("sections.csv") == b.file("sections.csv")) << where << ": two runs differ";
        expect_meetings(a.log(), ranks, where, 25, true);
    }
}

// Letter X reads the grid a free-surface run left (xcyc, koosurf): every
// rank takes the same files from the first and lays the same grid, and the
// flow on it converges on 2 ranks as on one process.
TEST(MpiRanks, GridReadByLetterXGivesTheFlowOfOneProcess)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    const RankRun surface = run_in(folder.path() + "/surface", channel_control(true, "F 36 2\n"), 0);
    ASSERT_EQ(surface.status, 1) << surface.stderr_text;
    std::string control = channel_control(false);
    control.replace(control.find("F 2 W\n"), 6, "F 2 XW\n");
    std::vector<std::vector<std::vector<double>>> results;
    long serial_iterations = 0;
    for (int ranks : {0, 2}) {
        const std::string at = folder.path() + "/x" + std::to_string(ranks);
        fs::create_directory(at);
        for (const char* name : {"xcyc", "koosurf"}) fs::copy_file(surface.folder + "/" + name, at + "/" + name);
        const RankRun run = run_in(at, control, ranks);
        ASSERT_EQ(run.status, 1) << run.stderr_text;
        EXPECT_NE(run.stderr_text.find("X read the grid from xcyc/koosurf"), std::string::npos) << run.stderr_text;
        const long iterations = converged_at(run.stderr_text);
        ASSERT_GT(iterations, 0) << run.stderr_text;
        if (ranks == 0) serial_iterations = iterations;
        EXPECT_LE(iterations, serial_iterations + serial_iterations / 10);
        results.push_back(numeric_records(run.file("result"), "G "));
    }
    // The grid read moved the levels: the flow differs from the lid's.
    const RankRun lid = run_in(folder.path() + "/lid", channel_control(false), 0);
    const Difference moved = compare_records(results[0], numeric_records(lid.file("result"), "G "), 3, 6);
    EXPECT_GT(moved.largest, 1e-3);
    const Difference d = compare_records(results[0], results[1], 3, 6);
    EXPECT_LT(d.largest, 1e-6 * d.magnitude) << "largest velocity difference against one process";
    std::printf("letter X on 2 ranks: %.2e m/s of %.3f m/s (the grid read changes the flow by %.3f m/s)\n", d.largest, d.magnitude, moved.largest);
}

TEST(MpiRanks, BadInputEndsEveryRankWithItsStatus)
{
    CaseFolder folder;
    const std::string control = channel_control(false, "F 24 99\n");
    const RankRun serial = run_in(folder.path() + "/serial", control, 0);
    for (int ranks : {2, 3}) {
        const RankRun r = run_in(folder.path() + "/r" + std::to_string(ranks), control, ranks);
        EXPECT_EQ(r.status, serial.status) << r.stderr_text;
        EXPECT_EQ(zefra_end_lines(r.stderr_text), 1) << r.stderr_text;
        EXPECT_NE(r.stderr_text.find("Error for F 24 in control"), std::string::npos) << r.stderr_text;
    }
    EXPECT_EQ(serial.status, 1);
}

// A rank killed in the middle of the run (the machine took it, or its node
// failed): the others end too, within seconds, and mpirun reports the signal
// as the shell would (128 + 9); no rank is left waiting for the dead one.
TEST(MpiRanks, ARankKilledMidRunEndsTheOthers)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    // The meander on the default relaxation: thousands of iterations, so the
    // run is surely in the middle of its computation.
    const std::string where = fs::canonical(folder.path()).string() + "/killed";
    fs::create_directory(where);
    const std::string example = ZEFRA_SOURCE_DIR "/examples/meander_banks";
    std::istringstream in(read_file(example + "/control"));
    std::string control, line;
    while (std::getline(in, line))
        if (line.rfind("K 3 ", 0) != 0) control += line + "\n";
    write_file(where + "/control", control);
    fs::copy_file(example + "/koordina", where + "/koordina");

    // Rank 1 is killed once the ranks iterate (the log shows the outer
    // iterations).
    using Clock = std::chrono::steady_clock;
    Clock::time_point killed{};
    const int status = run_with_signal_to_one_rank(
        where, 2, 1, SIGKILL,
        [&] {
            killed = Clock::now();
            return read_file(where + "/boogie").find("Convergence = ") != std::string::npos;
        },
        90);
    const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
    ASSERT_NE(status, -1) << "the run ended before rank 1 was killed: " << read_file(where + "/stderr.txt");
    ASSERT_NE(status, -2) << "the other rank still waited after its neighbour was killed, or the ranks never iterated";
    EXPECT_EQ(status, 128 + SIGKILL) << read_file(where + "/stderr.txt");
    EXPECT_LT(seconds, 30.0);
    // No rank of the run is left.
    EXPECT_EQ(rank_process(where, 0), 0);
    EXPECT_EQ(rank_process(where, 1), 0);
    std::printf("rank 1 killed: mpirun ended the run %.1f s later with status %d\n", seconds, status);
}

// The input is read once, by the first rank, and given to the others: a
// rank whose folder holds no case at all (a node without the cluster's file
// system) computes with the first rank's files, writes nothing, and the run
// gives the files of a run where every rank sees the case.
TEST(MpiRanks, ARankThatSeesNoCaseFilesComputesWithTheFirstRanksInput)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    const std::string control = channel_control(false);
    const RankRun shared = run_in(folder.path() + "/shared", control, 2);
    ASSERT_EQ(shared.status, 1) << shared.stderr_text;

    const std::string first = fs::canonical(folder.path()).string() + "/first", other = fs::canonical(folder.path()).string() + "/other";
    fs::create_directory(first);
    fs::create_directory(other);
    write_file(first + "/control", control);
    fs::copy_file(Example + "/koordina", first + "/koordina");
    std::string command = "cd '" + first + "' && ";
    if (geteuid() == 0) command += "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ";
    const std::string mpirun = std::string(ZEFRA_MPIEXEC) + " --oversubscribe --bind-to none ";
    command += mpirun + "-np 1 -wdir '" + first + "' " + ZEFRA_EXE + " : -np 1 -wdir '" + other + "' " + ZEFRA_EXE + " >/dev/null 2>stderr.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(static_cast<signed char>(WEXITSTATUS(status)), 1) << read_file(first + "/stderr.txt");
    EXPECT_EQ(converged_at(read_file(first + "/stderr.txt")), converged_at(shared.stderr_text));
    EXPECT_TRUE(read_file(first + "/result") == shared.file("result")) << "the result differs from the run where both ranks see the case";
    EXPECT_TRUE(fs::is_empty(other)) << "the rank without the case wrote into its folder";
}

// The log comes from the first rank, but every rank's cells are reported:
// with a low reporting threshold (F 38) the large residuals of the first
// outer iteration name the same cells, in the same order, as on one
// process, those of the second rank's cross-sections included, and the
// x momentum's (computed before any sweep) with the same values.
std::vector<std::string> large_residuals(const std::string& log, bool values)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Large residual for f(", 0) == 0) lines.push_back(values ? line : line.substr(0, line.find(')') + 1));
    return lines;
}

TEST(MpiRanks, LargeResidualsOfEveryRankReachTheLog)
{
    CaseFolder folder;
    const std::string control = channel_control(false, "F 38 30\nK 1 1 50000\n");
    const RankRun serial = run_in(folder.path() + "/serial", control, 0);
    const RankRun split = run_in(folder.path() + "/ranks", control, 2);
    const std::vector<std::string> expected = large_residuals(serial.log(), false), got = large_residuals(split.log(), false);
    ASSERT_GT(expected.size(), 100u) << serial.log().substr(0, 2000);
    EXPECT_TRUE(got == expected) << got.size() << " reports on 2 ranks, " << expected.size() << " on one process";
    // Cells of the second rank (cross-sections 12 ... 21 of the 20).
    const long second = std::count_if(got.begin(), got.end(), [](const std::string& line) {
        int i = 0;
        return std::sscanf(line.c_str(), "Large residual for f(%d", &i) == 1 && i >= 12;
    });
    EXPECT_GT(second, 0);
    std::vector<std::string> momentum, momentum_expected;
    for (const std::string& line : large_residuals(split.log(), true))
        if (line.find(",1) : ") != std::string::npos) momentum.push_back(line);
    for (const std::string& line : large_residuals(serial.log(), true))
        if (line.find(",1) : ") != std::string::npos) momentum_expected.push_back(line);
    ASSERT_FALSE(momentum_expected.empty());
    EXPECT_TRUE(momentum == momentum_expected);
}

// Momentum relaxed at 0.95 drives a central coefficient to zero near the
// inflow: every rank looked for such a cell on its own planes only, and all
// of them stop at the same iteration with the one end line and the message
// of one process (the cell may differ by a layer: the ranks iterate slightly
// differently).
TEST(MpiRanks, AZeroCentralCoefficientStopsEveryRankAlike)
{
    CaseFolder folder;
    std::string control = channel_control(true);
    const std::size_t at = control.find("K 3 ");
    ASSERT_NE(at, std::string::npos);
    control.replace(at, control.find('\n', at) - at, "K 3 0.95 0.95 0.95 0.2 0.8 0.8");
    const RankRun serial = run_in(folder.path() + "/serial", control, 0);
    ASSERT_NE(serial.stderr_text.find("zero central coefficient in cell ("), std::string::npos) << serial.stderr_text;
    for (int ranks : {2, 3}) {
        const RankRun r = run_in(folder.path() + "/r" + std::to_string(ranks), control, ranks);
        EXPECT_EQ(r.status, serial.status) << r.stderr_text;
        EXPECT_EQ(zefra_end_lines(r.stderr_text), 1) << r.stderr_text;
        EXPECT_NE(r.stderr_text.find("W stopped at iteration 17: zero central coefficient in cell (4,9,"), std::string::npos) << r.stderr_text;
        EXPECT_NE(r.log().find("Error, wap(4,9,"), std::string::npos);
    }
}

// A bad cell of the grid in the last rank's planes: the start-up on the
// ranks' own planes still checks the whole grid on every rank, so that
// every rank stops with the message and status of one process (the first
// rank, which writes the log, does not hold the cell).  Cells 18 of the
// channel lie in the last rank's planes on 2 and 3 ranks.
TEST(MpiRanks, ABadGridCellInTheLastRanksPlanesStopsEveryRankAlike)
{
    CaseFolder folder;
    struct BadGrid {
        const char* name;
        std::function<void(int i, int j, double& x, double& y)> move;
        const char* message;
    };
    const BadGrid cases[] = {
        // Node lines 17 and 18 swapped over three nodes: cells turned over.
        {"turned over",
         [](int i, int j, double& x, double&) {
             if (j >= 5 && j <= 7 && i == 17) x = 860.0;
             if (j >= 5 && j <= 7 && i == 18) x = 790.0;
         },
         "Error, negative areas for cell i=18, j=5"},
        // Four nodes at one place: a cell without area.
        {"no area",
         [](int i, int j, double& x, double& y) {
             if ((i == 17 || i == 18) && (j == 5 || j == 6)) x = 820.0, y = 4.5;
         },
         "Error in kelmetric-44 for i=18 j=6 k=1"},
    };
    const std::string control = channel_control(false);
    int n = 0;
    for (const BadGrid& c : cases) {
        std::istringstream in(read_file(Example + "/koordina"));
        std::string grid;
        char line[160];
        int i, j;
        double x, y, z;
        for (std::string text; std::getline(in, text);) {
            ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &z), 5) << text;
            c.move(i, j, x, y);
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.6f\n", i, j, x, y, z);
            grid += line;
        }
        int serial_status = 0;
        for (int ranks : {0, 2, 3}) {
            const std::string at = folder.path() + "/" + std::to_string(n++);
            fs::create_directory(at);
            write_file(at + "/control", control);
            write_file(at + "/koordina", grid);
            const RankRun r = run_on_ranks(at, ranks);
            if (ranks == 0) serial_status = r.status;
            // A grid error: neither the normal end (1) nor success.
            EXPECT_NE(r.status, 1) << c.name << ": " << r.stderr_text;
            EXPECT_NE(r.status, 0) << c.name << ": " << r.stderr_text;
            EXPECT_EQ(r.status, serial_status) << c.name << " on " << ranks << " ranks: " << r.stderr_text;
            EXPECT_EQ(zefra_end_lines(r.stderr_text), 1) << c.name << ": " << r.stderr_text;
            EXPECT_NE(r.log().find(c.message), std::string::npos) << c.name << " on " << ranks << " ranks: " << r.log().substr(0, 3000);
            EXPECT_FALSE(file_exists(at + "/result")) << c.name;
        }
    }
}

// A case that ranks cannot compute yet ends before its first letter, on
// every rank, with the status of inconsistent input; on one rank it runs.
TEST(MpiRanks, WhatRanksCannotRunIsRefused)
{
    CaseFolder folder;
    struct Refused {
        std::string extra, named;
    };
    const std::vector<Refused> cases = {
        {"F 44 1\n", "the depth-averaged solver"},
    };
    int n = 0;
    for (const Refused& c : cases) {
        const RankRun r = run_in(folder.path() + "/c" + std::to_string(n++), channel_control(false, c.extra), 2);
        EXPECT_EQ(r.status, 1) << c.extra << r.stderr_text;
        EXPECT_EQ(zefra_end_lines(r.stderr_text), 1) << r.stderr_text;
        EXPECT_NE(r.log().find("Not on MPI ranks yet: " + c.named), std::string::npos) << r.log();
        EXPECT_FALSE(file_exists(r.folder + "/result")) << c.extra;
    }
    // Run letters that do not run on ranks (the depth-averaged flow).
    std::string with_sediment = channel_control(false);
    with_sediment.replace(with_sediment.find("F 2 W"), 5, "F 2 WD");
    const RankRun s = run_in(folder.path() + "/letters", with_sediment, 3);
    EXPECT_EQ(s.status, 1) << s.stderr_text;
    EXPECT_NE(s.log().find("Not on MPI ranks yet: run letter D"), std::string::npos) << s.log();
    // Too many ranks for the cross-sections: each needs five (the planes
    // its stencils reach, and the node line below them a surface move takes).
    const RankRun many = run_in(folder.path() + "/many", channel_control(false), 6);
    EXPECT_EQ(many.status, 1) << many.stderr_text;
    EXPECT_NE(many.log().find("Not on MPI ranks yet: 6 ranks on 20 cross-sections of cells: each rank needs at least 5"), std::string::npos)
        << many.log();
    // The transient case on one rank is not refused.
    const RankRun one = run_in(folder.path() + "/one", channel_control(false, "F 17 10\nK 1 2 50000\n"), 1);
    EXPECT_EQ(one.log().find("Not on MPI ranks yet"), std::string::npos) << one.log();
}

// The examples whose rivers are not straight, on ranks: the meander with its
// dry banks (line solver, free surface) on 2 ranks and the bend on 3, against
// the same example on one process: the same iterations within a tenth and
// the section table within its printed digits.
std::vector<std::vector<double>> section_table(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

// The lines of `log` that hold `text`.
std::vector<std::string> lines_with(const std::string& log, const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

void compare_example(const std::string& name, int ranks)
{
    CaseFolder folder;
    const std::string example = ZEFRA_SOURCE_DIR "/examples/" + name;
    auto run = [&](const std::string& where, int n) {
        fs::create_directory(where);
        for (const char* file : {"control", "koordina"}) fs::copy_file(example + "/" + file, where + "/" + file);
        const RankRun r = run_on_ranks(where, n);
        EXPECT_EQ(r.status, 1) << name << " on " << n << " ranks: " << r.stderr_text;
        return r.stderr_text;
    };
    const std::string serial = run(folder.path() + "/serial", 0), split = run(folder.path() + "/ranks", ranks);
    const long serial_iterations = converged_at(serial), iterations = converged_at(split);
    ASSERT_GT(serial_iterations, 0) << serial;
    ASSERT_GT(iterations, 0) << split;
    EXPECT_LE(iterations, serial_iterations + serial_iterations / 10) << name;
    const auto a = section_table(read_file(folder.path() + "/serial/sections.csv"));
    const auto b = section_table(read_file(folder.path() + "/ranks/sections.csv"));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    // discharge, levels (min, mean, max), depths (max, mean), speed, Froude
    // number, energy level, bed shear: within the convergence criterion (a
    // thousandth); measured equal to the last printed digit.
    double worst = 0.0;
    for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t c = 3; c < a[r].size(); ++c) worst = std::max(worst, std::fabs(a[r][c] - b[r][c]) / (std::fabs(a[r][c]) + 1e-12));
    EXPECT_LT(worst, 1e-3) << name << " on " << ranks << " ranks";
    // The log of the ranks' start-up (each computed the sections of its own
    // planes) names every section as one process does, with the same
    // figures; the surface moves (each rank moving its own nodes) hold the
    // same nodes at the least depth, first the same node.
    const std::string serial_log = read_file(folder.path() + "/serial/boogie"), split_log = read_file(folder.path() + "/ranks/boogie");
    const std::vector<std::string> sections = lines_with(serial_log, "korr=");
    EXPECT_GE(static_cast<int>(sections.size()), 10) << name;
    EXPECT_EQ(lines_with(split_log, "korr="), sections) << name;
    EXPECT_EQ(lines_with(split_log, "bed nodes lowered"), lines_with(serial_log, "bed nodes lowered")) << name;
    EXPECT_EQ(lines_with(split_log, "Surface held at the minimum depth"), lines_with(serial_log, "Surface held at the minimum depth")) << name;
    std::printf("%s on %d ranks: %ld iterations (serial %ld), largest relative difference in sections.csv %.1e; %zu surface moves held "
                "nodes at the least depth\n",
                name.c_str(), ranks, iterations, serial_iterations, worst, lines_with(serial_log, "Surface held at the minimum depth").size());
}

TEST(MpiRanks, MeanderWithDryBanksMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_example("meander_banks", 2);
}

TEST(MpiRanks, BendMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_example("bend90", 3);
}

}  // namespace
}  // namespace zefra::test

#endif
