// Transient flows, the transient free surface and the turbulence models on
// MPI ranks (the build with -DZEFRA_MPI=ON): the real executable under
// mpirun against the same case on one process, and what ranks still refuse.
// Built only into the MPI build.
#ifdef ZEFRA_MPI

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/rank_runs.h"

namespace zefra::test {
namespace {

namespace fs = std::filesystem;

const std::string Channel = ZEFRA_SOURCE_DIR "/examples/straight_channel";

// The case files: name and text.
using CaseFiles = std::map<std::string, std::string>;

RankRun run_files(const std::string& folder, const CaseFiles& files, int ranks)
{
    fs::create_directory(folder);
    for (const auto& [name, text] : files) write_file(folder + "/" + name, text);
    return run_on_ranks(folder, ranks);
}

// The cell values of a result file by cell: u, v, w, k, epsilon, eddy
// viscosity, the three face fluxes and the pressure, of the inner cells
// i = 2 ... x, j = 2 ... y, k = 2 ... z (the ghost cells outside the grid's
// corners hold no flow).
constexpr int Columns = 10;
const char* const ColumnNames[Columns] = {"u", "v", "w", "k", "epsilon", "eddy viscosity", "flow1", "flow2", "flow3", "pressure"};
using CellValues = std::map<std::tuple<int, int, int>, std::vector<double>>;

CellValues result_cells(const std::string& result, int x, int y, int z)
{
    CellValues cells;
    std::istringstream in(result);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("G ", 0) != 0) continue;
        int i, j, k;
        std::vector<double> v(Columns);
        if (std::sscanf(line.c_str(), "G %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &i, &j, &k, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &v[7], &v[8], &v[9]) == 13 &&
            i >= 2 && i <= x && j >= 2 && j <= y && k >= 2 && k <= z)
            cells[{i, j, k}] = v;
    }
    return cells;
}

// The largest difference of column c between two result files, and the
// largest magnitude of the first.
struct Difference {
    double largest = 0.0, magnitude = 0.0;
};

Difference column_difference(const CellValues& a, const CellValues& b, int c)
{
    Difference d;
    for (const auto& [cell, values] : a) {
        d.magnitude = std::max(d.magnitude, std::fabs(values[c]));
        const auto other = b.find(cell);
        d.largest = other == b.end() ? INFINITY : std::max(d.largest, std::fabs(values[c] - other->second[c]));
    }
    return d;
}

// The rows of numbers of a table file (`timeo`, `surflog` levels).
std::vector<std::vector<double>> number_rows(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double v; values >> v;) row.push_back(v);
        if (!row.empty() && values.eof()) rows.push_back(row);
    }
    return rows;
}

// The values of the lines "name(i,j) = value" of `text`, in order.
std::vector<double> node_values(const std::string& text, const std::string& name)
{
    const std::string format = name + "(%d,%d) = %lf";
    std::vector<double> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        int i, j;
        double value;
        if (std::sscanf(line.c_str(), format.c_str(), &i, &j, &value) == 3) values.push_back(value);
    }
    return values;
}

// The levels of `surflog` ("WL(i,j) = level"), move after move.
std::vector<double> surface_levels(const std::string& text)
{
    return node_values(text, "WL");
}

// The figure after `label` in the end line, or -1.
double figure_after(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
}

// The residual lines of the log ("Iter: n, Resid: ..."): one per logged
// step of a transient run.
std::vector<std::vector<double>> residual_lines(const std::string& log)
{
    std::vector<std::vector<double>> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        long iteration;
        double r[6];
        if (std::sscanf(line.c_str(), "Iter: %ld, Resid: %lf %lf %lf %lf %lf %lf", &iteration, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]) == 7)
            lines.push_back({static_cast<double>(iteration), r[0], r[1], r[2], r[3], r[4], r[5]});
    }
    return lines;
}

// The straight channel of the examples (20 cross-sections of cells, 20
// cells wide, 11 layers) under a rigid lid, transient: steps of 5 s with ten
// inner iterations each, its inflow and outflow faces (G 7) carrying a
// discharge the D rows of `timei` raise from 40 to 60 m3/s over the first
// minute, the discharges at three cross-sections and a level written to
// `timeo` every step and the result file every fourth step.
CaseFiles transient_channel(int steps)
{
    std::istringstream in(read_file(Channel + "/control"));
    std::string control, line;
    while (std::getline(in, line)) {
        if (line.rfind("K 1 ", 0) == 0 || line.rfind("G 6 ", 0) == 0 || line.rfind("F 142 ", 0) == 0 || line.rfind("F 2 ", 0) == 0) continue;
        if (line.rfind("F 48 ", 0) == 0) line = "F 48 0   the result file";
        control += line + "\n";
    }
    control += "F 33 5 10\nK 1 " + std::to_string(steps) + " 50000\nF 53 100 4 1 1\nF 2 W\n";
    std::string entries, discharges;
    char row[120];
    for (int t = 0; t <= 400; t += 10) {
        const double q = 40.0 + 20.0 * std::clamp((t - 10) / 50.0, 0.0, 1.0);
        std::snprintf(row, sizeof row, "I %d 0 0 0 0\n", t);
        entries += row;
        std::snprintf(row, sizeof row, "D %d %.3f %.3f 0 0 0 0 0 0 0 0\n", t, q, q);
        discharges += row;
    }
    const std::string faces = "G 7 0 1 2 21 2 12 0 0 40.0 0 0 0\nG 7 1 -1 2 21 2 12 0 1 40.0 0 0 0\n";
    const std::string timei = entries + discharges + "O 0 4\nf 1 10 2\nf 11 10 2\nf 21 10 2\nz 11 10 12\n";
    return {{"control", control + faces}, {"koordina", read_file(Channel + "/koordina")}, {"timei", timei}};
}

// A basin 100 m long and 20 m wide, 2 m deep, under the transient free
// surface: an opening at its upstream end lets 4 m3/s in for the first
// 10 s (the D rows of `timei`) and is closed after, which sets the water
// swinging; steps of 0.5 s with ten inner iterations, the surface levels of
// every move in `surflog`.
CaseFiles seiche_basin(int steps)
{
    std::string grid;
    char line[160];
    for (int i = 1; i <= 21; ++i)
        for (int j = 1; j <= 5; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f 100.0\n", i, j, 5.0 * (i - 1), 5.0 * (j - 1));
            grid += line;
        }
    const std::string timei = "I 0 0 0 0 0\nD 0 4 0 0 0 0 0 0 0 0 0\nI 9.999 0 0 0 0\nD 9.999 4 0 0 0 0 0 0 0 0 0\n"
                              "I 10 0 0 0 0\nD 10 0 0 0 0 0 0 0 0 0 0\nI 100000 0 0 0 0\nD 100000 0 0 0 0 0 0 0 0 0 0\n";
    const std::string control = "G 1 21 5 6 1\nW 1 35 4 102\nG 7 0 1 2 5 2 6 0 0 4 0 0 0\nF 33 0.5 10\nF 36 1\nK 1 " + std::to_string(steps) +
                                " 50000\nK 5 0 0 0 1 0 0\nF 2 W\n";
    return {{"control", control}, {"koordina", grid}, {"timei", timei}};
}

// Velocities within a thousandth of the largest speed (the convergence
// criterion is 1e-3 of the momentum scale), every other field within a
// thousandth of its own largest magnitude.
void expect_same_flow(const std::string& where, const CellValues& serial, const CellValues& split)
{
    ASSERT_EQ(split.size(), serial.size()) << where;
    ASSERT_FALSE(serial.empty()) << where;
    double speed = 0.0, velocity = 0.0;
    for (int c = 0; c < 3; ++c) {
        const Difference d = column_difference(serial, split, c);
        speed = std::max(speed, d.magnitude);
        velocity = std::max(velocity, d.largest);
    }
    EXPECT_LT(velocity, 1e-3 * speed) << where << ": velocities";
    for (int c = 3; c < Columns; ++c) {
        const Difference d = column_difference(serial, split, c);
        EXPECT_LE(d.largest, 1e-3 * d.magnitude) << where << ": " << ColumnNames[c];
    }
    const Difference pressure = column_difference(serial, split, 9);
    std::printf("%s: largest velocity difference %.2e m/s of %.3f m/s, pressure %.2e Pa of %.0f Pa\n", where.c_str(), velocity, speed,
                pressure.largest, pressure.magnitude);
}

// The end line of a transient run: time steps computed, and how many ended
// above the convergence criterion.
struct StepLine {
    double steps = -1.0, unconverged = 0.0;
};

StepLine step_line(const std::string& text)
{
    StepLine s;
    s.steps = figure_after(text, "W computed ");
    const std::size_t ended = text.find(" steps ended before their inner iterations converged");
    if (ended != std::string::npos) s.unconverged = std::stod(text.substr(text.rfind("; ", ended) + 2));
    return s;
}

// The transient channel on 0 (no mpirun), 1, 2 and 3 ranks, twice on each
// number of ranks: the same steps and inner iterations, the same flow and
// time series, and two runs on the same ranks give the same files.
TEST(MpiTransientRanks, ChannelWithAnInflowSeriesMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    constexpr int Steps = 8;
    const CaseFiles files = transient_channel(Steps);
    const RankRun serial = run_files(folder.path() + "/serial", files, 0);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    const StepLine serial_steps = step_line(serial.stderr_text);
    ASSERT_EQ(serial_steps.steps, Steps) << serial.stderr_text;
    const CellValues reference = result_cells(serial.file("result"), 21, 21, 12);
    const auto serial_series = number_rows(serial.file("timeo"));
    ASSERT_EQ(serial_series.size(), static_cast<std::size_t>(Steps));
    // The discharge rose with the series: the inflow of the last step.
    EXPECT_GT(serial_series.back()[1], 45.0);
    const auto serial_residuals = residual_lines(serial.file("boogie"));
    ASSERT_FALSE(serial_residuals.empty());

    const RankRun one = run_files(folder.path() + "/one", files, 1);
    EXPECT_EQ(one.status, 1) << one.stderr_text;
    EXPECT_TRUE(one.file("result") == serial.file("result")) << "one rank differs from the serial run";
    EXPECT_TRUE(one.file("timeo") == serial.file("timeo")) << "one rank differs from the serial run";

    for (int ranks : {2, 3}) {
        const std::string where = "transient channel on " + std::to_string(ranks) + " ranks";
        const RankRun a = run_files(folder.path() + "/a" + std::to_string(ranks), files, ranks);
        const RankRun b = run_files(folder.path() + "/b" + std::to_string(ranks), files, ranks);
        ASSERT_EQ(a.status, 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(zefra_end_lines(a.stderr_text), 1) << where << ": " << a.stderr_text;
        // The same steps, each of the same inner iterations (F 33 fixes
        // them; a step that ends early ends so on every rank), and as many
        // ended above the convergence criterion.
        const StepLine s = step_line(a.stderr_text);
        EXPECT_EQ(s.steps, serial_steps.steps) << where << ": " << a.stderr_text;
        EXPECT_EQ(s.unconverged, serial_steps.unconverged) << where << ": " << a.stderr_text;
        // The residuals at the end of every logged step as those of one process.
        const auto residuals = residual_lines(a.file("boogie"));
        ASSERT_EQ(residuals.size(), serial_residuals.size()) << where;
        double worst = 0.0;
        for (std::size_t n = 0; n < residuals.size(); ++n) {
            EXPECT_EQ(residuals[n][0], serial_residuals[n][0]) << where;
            for (int e = 1; e <= 6; ++e)
                worst = std::max(worst, std::fabs(residuals[n][e] - serial_residuals[n][e]) / (serial_residuals[n][e] + 1e-30));
        }
        EXPECT_LT(worst, 0.1) << where << ": residuals at the ends of the steps";
        expect_same_flow(where, reference, result_cells(a.file("result"), 21, 21, 12));
        // The time series: discharges and level of every step.
        const auto series = number_rows(a.file("timeo"));
        ASSERT_EQ(series.size(), serial_series.size()) << where;
        double series_worst = 0.0;
        for (std::size_t n = 0; n < series.size(); ++n) {
            ASSERT_EQ(series[n].size(), serial_series[n].size()) << where;
            for (std::size_t c = 0; c < series[n].size(); ++c)
                series_worst = std::max(series_worst, std::fabs(series[n][c] - serial_series[n][c]) / (std::fabs(serial_series[n][c]) + 1e-12));
        }
        EXPECT_LT(series_worst, 1e-4) << where << ": timeo";
        std::printf("%s: %g steps of 10 inner iterations (serial %g), largest relative difference of the residuals %.1e, of timeo %.1e\n",
                    where.c_str(), s.steps, serial_steps.steps, worst, series_worst);
        // Ranks do not depend on timing: two runs give the same files.
        for (const char* name : {"result", "timeo", "sections.csv"})
            EXPECT_TRUE(a.file(name) == b.file(name)) << where << ": two runs differ in " << name;
        // Only the first rank writes: the log ends with the end line.
        EXPECT_EQ(last_line(a.file("boogie")), last_line(a.stderr_text.substr(0, a.stderr_text.find('\n')))) << where;
    }
}

// The seiche of a basin under the transient free surface (F 36 1), its
// opening fed by the D rows of `timei`: the surface moves of 2 and 3 ranks
// are those of one process, every level within a micrometre (a thousandth
// of the swing), and two runs give the same files.
TEST(MpiTransientRanks, SeicheUnderTheTransientSurfaceMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    constexpr int Steps = 40;
    const CaseFiles files = seiche_basin(Steps);
    const RankRun serial = run_files(folder.path() + "/serial", files, 0);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    const std::vector<double> levels = surface_levels(serial.file("surflog"));
    // One block of levels a move: 5 across the basin, 21 along it.
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(Steps) * 26u);
    const double swing = *std::max_element(levels.begin(), levels.end()) - *std::min_element(levels.begin(), levels.end());
    EXPECT_GT(swing, 1e-3);
    const CellValues reference = result_cells(serial.file("result"), 21, 5, 6);
    for (int ranks : {2, 3}) {
        const std::string where = "seiche on " + std::to_string(ranks) + " ranks";
        const RankRun a = run_files(folder.path() + "/a" + std::to_string(ranks), files, ranks);
        const RankRun b = run_files(folder.path() + "/b" + std::to_string(ranks), files, ranks);
        ASSERT_EQ(a.status, 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(zefra_end_lines(a.stderr_text), 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(figure_after(a.stderr_text, "W computed "), Steps) << where;
        const std::vector<double> split = surface_levels(a.file("surflog"));
        ASSERT_EQ(split.size(), levels.size()) << where;
        double worst = 0.0;
        for (std::size_t n = 0; n < split.size(); ++n) worst = std::max(worst, std::fabs(split[n] - levels[n]));
        EXPECT_LT(worst, 1e-3 * swing) << where;
        std::printf("%s: largest level difference %.1e m over %zu moves (swing %.3f m)\n", where.c_str(), worst, split.size() / 26, swing);
        expect_same_flow(where, reference, result_cells(a.file("result"), 21, 5, 6));
        for (const char* name : {"result", "surflog", "koosurf"})
            EXPECT_TRUE(a.file(name) == b.file(name)) << where << ": two runs differ in " << name;
    }
}

// The steady channel under a rigid lid with the RNG k-epsilon model (1), the
// algebraic eddy viscosity (7), the one-equation model (14) and k-omega (15)
// on 2 ranks: the iterations of one process (a tenth more at most) and the
// same flow.
TEST(MpiTransientRanks, TurbulenceModelsMatchTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    CaseFiles files = transient_channel(1);
    files.erase("timei");
    std::string& control = files["control"];
    control.erase(control.find("F 33 5 10\n"));  // steady, the example's open ends
    for (int model : {1, 7, 14, 15}) {
        const std::string where = "turbulence model " + std::to_string(model) + " on 2 ranks", name = "/m" + std::to_string(model);
        CaseFiles with = files;
        with["control"] = control + "F 24 " + std::to_string(model) + "\nF 2 W\n";
        const RankRun serial = run_files(folder.path() + name + "s", with, 0);
        const RankRun split = run_files(folder.path() + name + "r", with, 2);
        ASSERT_EQ(serial.status, 1) << where << ": " << serial.stderr_text;
        ASSERT_EQ(split.status, 1) << where << ": " << split.stderr_text;
        const double serial_iterations = figure_after(serial.stderr_text, "W converged at iteration ");
        const double iterations = figure_after(split.stderr_text, "W converged at iteration ");
        ASSERT_GT(serial_iterations, 0) << where << ": " << serial.stderr_text;
        ASSERT_GT(iterations, 0) << where << ": " << split.stderr_text;
        EXPECT_LE(iterations, serial_iterations * 1.1) << where;
        std::printf("%s: %g iterations (serial %g)\n", where.c_str(), iterations, serial_iterations);
        expect_same_flow(where, result_cells(serial.file("result"), 21, 21, 12), result_cells(split.file("result"), 21, 21, 12));
    }
}

// A main channel 150 m long and 10 m wide with a branch on a side block
// (W 3) leaving its south bank, 60 m long: 10 m3/s in, 6 out of the main
// channel and 4 out of the branch.  Every rank computes such a grid whole,
// as one process does: on 2 and 3 ranks the files are those of one process
// to the last digit, and the end line is written once.
CaseFiles branching_channel()
{
    std::string grid;
    char line[160];
    for (int i = 1; i <= 16; ++i)
        for (int j = 1; j <= 6; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.6f\n", i, j, 10.0 * (i - 1), 2.0 * (j - 1), 100.0 - 0.005 * (i - 1));
            grid += line;
        }
    for (int a = 17; a <= 22; ++a)
        for (int b = 1; b <= 6; ++b) {
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.6f\n", a, b, 10.0 * (b + 3), -10.0 * (a - 16),
                          100.0 - 0.005 * (b + 3) - 0.005 * (a - 16));
            grid += line;
        }
    const std::string control = "G 1 22 6 6 1\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nW 3 1 16 6\nK 5 0 0 0 1 0 0\nF 2 W\n"
                                "G 7 0 1 2 6 2 6 0 0 10.0 0 0 0\nG 7 1 11 2 6 2 6 0 1 6.0 0 0 0\nG 7 1 -1 2 6 2 6 0 1 4.0 0 0 0\n";
    return {{"control", control}, {"koordina", grid}};
}

TEST(MpiTransientRanks, SideBranchIsComputedWholeOnEveryRank)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    const CaseFiles files = branching_channel();
    const RankRun serial = run_files(folder.path() + "/serial", files, 0);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    const double iterations = figure_after(serial.stderr_text, "W converged at iteration ");
    ASSERT_GT(iterations, 0) << serial.stderr_text;
    // The branch takes its share: the last cross-section of the side block.
    const CellValues cells = result_cells(serial.file("result"), 22, 6, 6);
    double branch = 0.0;
    for (int j = 2; j <= 6; ++j)
        for (int k = 2; k <= 6; ++k) branch += 0.001 * cells.at({22, j, k})[6];
    EXPECT_NEAR(branch, 4.0, 1e-3);
    for (int ranks : {2, 3}) {
        const std::string where = "side branch on " + std::to_string(ranks) + " ranks";
        const RankRun r = run_files(folder.path() + "/r" + std::to_string(ranks), files, ranks);
        ASSERT_EQ(r.status, 1) << where << ": " << r.stderr_text;
        EXPECT_EQ(zefra_end_lines(r.stderr_text), 1) << where << ": " << r.stderr_text;
        EXPECT_EQ(figure_after(r.stderr_text, "W converged at iteration "), iterations) << where;
        EXPECT_TRUE(r.file("result") == serial.file("result")) << where;
        EXPECT_EQ(r.file("boogie").find("Not on MPI ranks yet"), std::string::npos) << where;
    }
}

// A channel 150 m long and 6 m wide over 40 % fine sand and 60 % gravel:
// ten steps of the flow alone, then ten steps of 60 s of the transient
// morphology of the cells (F 37 1) or of the columns (F 37 2).
CaseFiles morphology_channel(int driver)
{
    std::string grid;
    char line[120];
    for (int i = 1; i <= 31; ++i)
        for (int j = 1; j <= 4; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.1f %.1f %.6f\n", i, j, 5.0 * (i - 1), 2.0 * (j - 1), 100.0 - 3e-4 * 5.0 * (i - 1));
            grid += line;
        }
    const std::string control = "G 1 31 4 6 2\nG 3 0 10 25 50 75 100\nW 1 40 13.2 101.955\nW 2 4 1 11 21 31\nK 2 1 1\nK 5 0 0 0 1 0 0\n"
                                "S 1 0.0002 0.025\nS 2 0.02 0.5\nN 1 1 0.4\nN 1 2 0.6\nB 1 1 31 1 4\nI 1 0.0\nI 2 0.0\nF 37 " +
                                std::to_string(driver) + "\nF 33 60 1\nK 1 10 1\nF 4 0.5 20 1e-9\nF 41 0.3\nF 2 WIS\n";
    return {{"control", control}, {"koordina", grid}};
}

// The numbers of a restart file's records (the lines that begin with a
// digit), one vector a record.
std::vector<std::vector<double>> records(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    for (const auto& row : number_rows(text))
        if (row.size() > 2) rows.push_back(row);
    return rows;
}

// The bed moves the log lists at the end ("BedMove(i,j) = ... meters").
std::vector<double> bed_moves(const std::string& log)
{
    return node_values(log, "BedMove");
}

// The transient morphology drivers on 2 ranks against one process: the same
// steps, the same bed moves and restart files within a thousandth, and two
// runs on 2 ranks give the same files.  Skipped while the letters I and S
// themselves are refused on ranks (they run on ranks with the sediment
// letters).
TEST(MpiTransientRanks, TransientMorphologyMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    for (int driver : {1, 2}) {
        const std::string where = "transient morphology F 37 " + std::to_string(driver) + " on 2 ranks", name = "/f" + std::to_string(driver);
        const CaseFiles files = morphology_channel(driver);
        const RankRun serial = run_files(folder.path() + name + "s", files, 0);
        const RankRun a = run_files(folder.path() + name + "a", files, 2);
        if (a.file("boogie").find("Not on MPI ranks yet: run letter") != std::string::npos)
            GTEST_SKIP() << "the letters of the sediment (I, S) do not run on ranks yet: " << a.file("boogie").substr(a.file("boogie").find("Not on"));
        ASSERT_EQ(serial.status, 1) << where << ": " << serial.stderr_text;
        ASSERT_EQ(a.status, 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(zefra_end_lines(a.stderr_text), 1) << where << ": " << a.stderr_text;
        EXPECT_EQ(figure_after(serial.stderr_text, "S computed "), 10) << serial.stderr_text;
        EXPECT_EQ(figure_after(a.stderr_text, "S computed "), 10) << where << ": " << a.stderr_text;
        const std::vector<double> moves = bed_moves(serial.file("boogie")), split = bed_moves(a.file("boogie"));
        ASSERT_FALSE(moves.empty()) << where;
        ASSERT_EQ(split.size(), moves.size()) << where;
        double largest = 0.0, worst = 0.0;
        for (std::size_t n = 0; n < moves.size(); ++n) {
            largest = std::max(largest, std::fabs(moves[n]));
            worst = std::max(worst, std::fabs(moves[n] - split[n]));
        }
        EXPECT_LT(worst, 1e-3 * largest) << where;
        double restart = 0.0;
        for (const char* file : {"conres.new", "fracres.new"}) {
            const auto x = records(serial.file(file)), y = records(a.file(file));
            ASSERT_EQ(x.size(), y.size()) << where << ": " << file;
            ASSERT_FALSE(x.empty()) << where << ": " << file;
            double magnitude = 0.0, difference = 0.0;
            for (std::size_t r = 0; r < x.size(); ++r) {
                ASSERT_EQ(x[r].size(), y[r].size()) << where << ": " << file;
                for (std::size_t c = 2; c < x[r].size(); ++c) {
                    magnitude = std::max(magnitude, std::fabs(x[r][c]));
                    difference = std::max(difference, std::fabs(x[r][c] - y[r][c]));
                }
            }
            EXPECT_LT(difference, 1e-3 * magnitude) << where << ": " << file;
            restart = std::max(restart, difference / magnitude);
        }
        EXPECT_TRUE(a.file("bedfrac.new") == serial.file("bedfrac.new")) << where;
        std::printf("%s: largest bed move difference %.1e m of %.4f m, restart files %.1e of their largest value\n", where.c_str(), worst,
                    largest, restart);
        const RankRun b = run_files(folder.path() + name + "b", files, 2);
        for (const char* file : {"result", "bedfrac.new"}) EXPECT_TRUE(a.file(file) == b.file(file)) << where << ": two runs differ in " << file;
        EXPECT_TRUE(records(a.file("conres.new")) == records(b.file("conres.new"))) << where << ": two runs differ in conres.new";
    }
}

// What ranks still cannot run ends before the first letter on every rank,
// with the status of inconsistent input and the log line naming it; the
// transient refusals are gone.
TEST(MpiTransientRanks, WhatStaysRefusedIsNamed)
{
    CaseFolder folder;
    const CaseFiles basin = seiche_basin(2);
    struct Refused {
        std::string extra, named;
    };
    const std::vector<Refused> cases = {
        {"F 44 1\n", "the depth-averaged solver (F 44)"},
    };
    int n = 0;
    for (const Refused& c : cases) {
        CaseFiles files = basin;
        files["control"] += c.extra;
        const RankRun r = run_files(folder.path() + "/c" + std::to_string(n++), files, 2);
        EXPECT_EQ(r.status, 1) << c.extra << r.stderr_text;
        EXPECT_EQ(zefra_end_lines(r.stderr_text), 1) << r.stderr_text;
        EXPECT_NE(r.file("boogie").find("Not on MPI ranks yet: " + c.named), std::string::npos) << r.file("boogie");
        EXPECT_FALSE(file_exists(r.folder + "/result")) << c.extra;
    }
    // The transient basin itself is not refused.
    const RankRun run = run_files(folder.path() + "/basin", basin, 2);
    EXPECT_EQ(run.status, 1) << run.stderr_text;
    EXPECT_EQ(run.file("boogie").find("Not on MPI ranks yet"), std::string::npos) << run.file("boogie");
    EXPECT_TRUE(file_exists(run.folder + "/result"));
}

}  // namespace
}  // namespace zefra::test

#endif
