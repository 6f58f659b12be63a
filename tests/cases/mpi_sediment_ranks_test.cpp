// Sediment, bed change, water quality and results read back, on MPI ranks
// (the build with -DZEFRA_MPI=ON): the real executable under mpirun on the
// examples' trench (steady morphology, letters W I S B) and tracer bend
// (letters R and Q on the flow of an earlier run), against the same case on
// one process.  Built only into the MPI build.
#ifdef ZEFRA_MPI

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/rank_runs.h"

namespace zefra::test {
namespace {

const std::string Examples = ZEFRA_SOURCE_DIR "/examples/";

// The example's control with the lines that begin with one of `dropped`
// left out and `extra` added at its end.
std::string example_control(const std::string& name, const std::vector<std::string>& dropped, const std::string& extra)
{
    std::istringstream in(read_file(Examples + name + "/control"));
    std::string text, line;
    while (std::getline(in, line)) {
        bool drop = false;
        for (const std::string& d : dropped) drop = drop || line.rfind(d, 0) == 0;
        if (!drop) text += line + "\n";
    }
    return text + extra;
}

// A folder with the example's grid and `control`.
void make_case(const std::string& folder, const std::string& example, const std::string& control)
{
    copy_case(Examples + example, folder, {"koordina"});
    write_file(folder + "/control", control);
}

// The largest relative difference of two lists of one length (infinite for
// lists of different lengths or none).
double largest_relative(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size() || a.empty()) return INFINITY;
    double worst = 0.0;
    for (std::size_t n = 0; n < a.size(); ++n) worst = std::max(worst, std::fabs(a[n] - b[n]) / (std::fabs(a[n]) + 1e-30));
    return worst;
}

// Every iteration count of the list `split` at most a tenth above the one of
// `serial` at the same place; both lists as long.
void expect_iterations_within_a_tenth(const std::vector<double>& serial, const std::vector<double>& split, const std::string& what)
{
    ASSERT_EQ(split.size(), serial.size()) << what;
    ASSERT_FALSE(serial.empty()) << what;
    for (std::size_t n = 0; n < serial.size(); ++n) {
        EXPECT_GT(split[n], 0.0) << what << " " << n;
        EXPECT_LE(split[n], serial[n] + std::floor(serial[n] / 10)) << what << " " << n;
    }
}

std::string list(const std::vector<double>& v)
{
    std::string s;
    for (double x : v) {
        if (!s.empty()) s += ' ';
        s += std::to_string(static_cast<long>(x));
    }
    return s;
}

// The trench of the examples, four steps of the steady morphology (W I S B,
// from the fourth step on the downstream slope runs out of sand and the
// sediment is solved again with its pick-up limited), on `ranks` ranks
// against one process: the flow and the sediment converge in as many
// iterations (a tenth more at most), the concentrations, bed fractions, bed
// changes and bed levels agree within the convergence criterion (a
// thousandth of their largest magnitude), and with `twice` two runs on the
// same ranks give the same files.  `extra` data sets go to the end of the
// example's control.
void compare_trench(int ranks, bool twice, const std::string& extra = "")
{
    CaseFolder folder;
    const std::string control = example_control("trench", {"F 20 ", "P 10 "}, "F 20 4\n" + extra);
    make_case(folder.path() + "/serial", "trench", control);
    const RankRun serial = run_on_ranks(folder.path() + "/serial", 0);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    const std::vector<double> serial_flow = numbers_after(serial.stderr_text, "W converged at iteration ");
    const std::vector<double> serial_sediment = numbers_after(serial.stderr_text, "S converged at iteration ");
    ASSERT_EQ(serial_flow.size(), 4u) << serial.stderr_text;
    ASSERT_EQ(serial_sediment.size(), 4u) << serial.stderr_text;
    const std::string serial_log = serial.log();
    const std::vector<double> serial_steps = numbers_after(serial_log, "Time step: ");
    ASSERT_EQ(serial_steps.size(), 4u);
    const auto serial_conc = numeric_records(serial.file("conres.new"));
    const auto serial_fractions = numeric_records(serial.file("fracres.new"));
    const auto serial_changes = numeric_records(serial.file("loggfil"), "a ");
    const auto serial_grid = numeric_records(serial.file("koordina.new"));
    ASSERT_FALSE(serial_conc.empty());
    ASSERT_FALSE(serial_changes.empty());

    RankRun runs[2];
    for (int n = 0; n < (twice ? 2 : 1); ++n) {
        const std::string where = folder.path() + "/ranks" + std::to_string(n);
        make_case(where, "trench", control);
        runs[n] = run_on_ranks(where, ranks);
    }
    const RankRun& a = runs[0];
    const std::string name = "trench on " + std::to_string(ranks) + " ranks";
    ASSERT_EQ(a.status, 1) << name << ": " << a.stderr_text;
    EXPECT_EQ(zefra_end_lines(a.stderr_text), 1) << a.stderr_text;
    EXPECT_EQ(a.log().find("Not on MPI ranks yet"), std::string::npos);
    const std::vector<double> flow = numbers_after(a.stderr_text, "W converged at iteration ");
    const std::vector<double> sediment = numbers_after(a.stderr_text, "S converged at iteration ");
    expect_iterations_within_a_tenth(serial_flow, flow, name + ", flow");
    expect_iterations_within_a_tenth(serial_sediment, sediment, name + ", sediment");

    // The morphological steps and what the bed took in each.
    const std::string log = a.log();
    EXPECT_LT(largest_relative(serial_steps, numbers_after(log, "Time step: ")), 1e-3) << name;
    const double volumes = largest_relative(numbers_after(serial_log, "Total change in bed levels: "), numbers_after(log, "Total change in bed levels: "));
    EXPECT_LT(volumes, 1e-3) << name;

    // Concentrations (every size and their total, per cell), the bed
    // fractions of every column, the bed change of every column at each
    // step and the nodes of the moved grid: i, j (, k) equal, the values
    // within a thousandth of their largest magnitude.
    const Difference conc = compare_records(serial_conc, numeric_records(a.file("conres.new")), 0);
    const Difference fractions = compare_records(serial_fractions, numeric_records(a.file("fracres.new")), 0);
    const Difference changes = compare_records(serial_changes, numeric_records(a.file("loggfil"), "a "), 0);
    const Difference grid = compare_records(serial_grid, numeric_records(a.file("koordina.new")), 0);
    // The cell indices are whole numbers written alike: a difference would
    // exceed every tolerance below.
    EXPECT_LT(conc.largest, 1e-3 * compare_records(serial_conc, serial_conc, 3).magnitude) << name << ": concentrations";
    EXPECT_LT(fractions.largest, 1e-3) << name << ": bed fractions";
    // The records of `loggfil`: i, j, the change of the bed level, the
    // fraction of every size.
    const double largest_change = compare_records(serial_changes, serial_changes, 2, 3).magnitude;
    EXPECT_GT(largest_change, 0.05) << "the bed moves";
    EXPECT_LT(changes.largest, 1e-3 * largest_change) << name << ": bed changes";
    EXPECT_LT(grid.largest, 1e-3 * largest_change) << name << ": bed levels";
    std::printf("%s: flow iterations %s (serial %s), sediment iterations %s (serial %s); largest differences: concentration %.1e of %.1e, "
                "bed fraction %.1e, bed change %.1e m of %.3f m, node level %.1e m, morphological step %.1e and bed volume %.1e relative\n",
                name.c_str(), list(flow).c_str(), list(serial_flow).c_str(), list(sediment).c_str(), list(serial_sediment).c_str(), conc.largest,
                compare_records(serial_conc, serial_conc, 3).magnitude, fractions.largest, changes.largest, largest_change, grid.largest,
                largest_relative(serial_steps, numbers_after(log, "Time step: ")), volumes);

    // Only the first rank writes: one log, the end line at its end.
    EXPECT_EQ(last_line(a.log()), last_line(a.stderr_text.substr(0, a.stderr_text.find('\n')))) << name;

    // Ranks do not depend on timing: two runs write the same files (the
    // restart files end with a mark of their write, not compared).
    if (!twice) return;
    const RankRun& b = runs[1];
    ASSERT_EQ(b.status, 1) << b.stderr_text;
    EXPECT_TRUE(numeric_records(a.file("conres.new")) == numeric_records(b.file("conres.new"))) << name << ": two runs differ";
    EXPECT_TRUE(numeric_records(a.file("fracres.new")) == numeric_records(b.file("fracres.new"))) << name << ": two runs differ";
    for (const char* file : {"loggfil", "koordina.new", "sections.csv", "ParaView2.vtk"})
        EXPECT_TRUE(a.file(file) == b.file(file)) << name << ": two runs differ in " << file;
}

TEST(MpiSedimentRanks, TrenchMorphologyOnTwoRanksMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_trench(2, true);
}

TEST(MpiSedimentRanks, TrenchMorphologyOnThreeRanksMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    // Once: three ranks on the two cores of a development machine take
    // longest.
    compare_trench(3, false);
}

// The sand fed back: every 10th iteration of the sediment the outflow's
// concentrations become the inflow's (F 174 0 10), read from the last
// rank's cross-section after the sweeps have shared the field.
TEST(MpiSedimentRanks, TrenchWithCyclicSedimentMatchesTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    compare_trench(2, true, "F 174 0 10\n");
}

// The tracer bend of the examples: its flow computed once and written to
// `result`; then, on one process and on 2 ranks, letter R reads it, Q
// computes the two components on it, M writes the result file (components
// included), R reads that back at once (on ranks the first rank writes it
// and the others must wait for it) and Q goes on from it.
TEST(MpiSedimentRanks, ComponentsOnAFlowReadBackMatchTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    const std::string flow = example_control("bend90_tracer", {"F 2 ", "F 48 "}, "F 48 0\nF 2 WM\n");
    make_case(folder.path() + "/flow", "bend90_tracer", flow);
    const RankRun first = run_on_ranks(folder.path() + "/flow", 0);
    ASSERT_EQ(first.status, 1) << first.stderr_text;
    ASSERT_TRUE(file_exists(folder.path() + "/flow/result"));

    const std::string control = example_control("bend90_tracer", {"F 2 ", "F 48 "}, "F 48 0\nF 2 RQMRQ\n");
    auto run = [&](const std::string& name, int ranks) {
        const std::string where = folder.path() + "/" + name;
        make_case(where, "bend90_tracer", control);
        copy_case(folder.path() + "/flow", where, {"result"});
        return run_on_ranks(where, ranks);
    };
    const RankRun serial = run("serial", 0), a = run("a", 2), b = run("b", 2);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    ASSERT_EQ(a.status, 1) << a.stderr_text;
    ASSERT_EQ(b.status, 1) << b.stderr_text;
    EXPECT_EQ(zefra_end_lines(a.stderr_text), 1) << a.stderr_text;
    EXPECT_EQ(a.stderr_text.find("W converged"), std::string::npos) << "no flow is computed: " << a.stderr_text;

    const std::vector<double> serial_iterations = numbers_after(serial.stderr_text, "Q converged after ");
    const std::vector<double> iterations = numbers_after(a.stderr_text, "Q converged after ");
    ASSERT_EQ(serial_iterations.size(), 2u) << serial.stderr_text;
    expect_iterations_within_a_tenth(serial_iterations, iterations, "components on 2 ranks");

    // The components of every cell, within the convergence criterion of
    // their largest value (1.0 at the inflow).
    const auto reference = numeric_records(serial.file("compres.new"));
    const Difference d = compare_records(reference, numeric_records(a.file("compres.new")), 0);
    const double magnitude = compare_records(reference, reference, 3).magnitude;
    EXPECT_GT(magnitude, 0.5);
    EXPECT_LT(d.largest, 1e-3 * magnitude);
    // The flow read back and written again: the same as the serial run's.
    const Difference result = compare_records(numeric_records(serial.file("result"), "G "), numeric_records(a.file("result"), "G "), 0);
    EXPECT_LT(result.largest, 1e-3 * result.magnitude);
    std::printf("components on 2 ranks: Q iterations %s (serial %s), largest difference %.1e of %.1f; result file %.1e of %.1e\n",
                list(iterations).c_str(), list(serial_iterations).c_str(), d.largest, magnitude, result.largest, result.magnitude);
    // Two runs on 2 ranks give the same files.
    EXPECT_TRUE(numeric_records(a.file("compres.new")) == numeric_records(b.file("compres.new")));
    EXPECT_TRUE(a.file("result") == b.file("result"));
}

// Letter V lays the water levels of the start-up again (here before the
// first flow): on 2 ranks the flow and sediment that follow are those of one
// process.
TEST(MpiSedimentRanks, LevelsLaidAgainMatchTheSerialRun)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    const std::string control = example_control("trench", {"F 2 ", "F 20 ", "P 10 "}, "F 2 VWIS\n");
    make_case(folder.path() + "/serial", "trench", control);
    make_case(folder.path() + "/ranks", "trench", control);
    const RankRun serial = run_on_ranks(folder.path() + "/serial", 0), split = run_on_ranks(folder.path() + "/ranks", 2);
    ASSERT_EQ(serial.status, 1) << serial.stderr_text;
    ASSERT_EQ(split.status, 1) << split.stderr_text;
    expect_iterations_within_a_tenth(numbers_after(serial.stderr_text, "W converged at iteration "),
                                     numbers_after(split.stderr_text, "W converged at iteration "), "flow after V");
    // sections.csv: discharge, levels, depths, speed, Froude number, energy
    // level, bed shear and the loads of every section.
    const auto a = numeric_records(serial.file("sections.csv")), b = numeric_records(split.file("sections.csv"));
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    double worst = 0.0;
    for (std::size_t r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size());
        for (std::size_t c = 0; c < a[r].size(); ++c) worst = std::max(worst, std::fabs(a[r][c] - b[r][c]) / (std::fabs(a[r][c]) + 1e-6));
    }
    EXPECT_LT(worst, 1e-3);
    const auto conc = numeric_records(serial.file("conres.new"));
    EXPECT_LT(compare_records(conc, numeric_records(split.file("conres.new")), 0).largest, 1e-3 * compare_records(conc, conc, 3).magnitude);
}

// A signal that reaches one rank alone (mpirun passes Ctrl-C and SIGTERM
// on to every rank, each at its own moment) stops the sediment of every
// rank after the same iteration: the run ends as an interrupted one, with
// one end line, instead of leaving the other ranks waiting for the one that
// stopped.
TEST(MpiSedimentRanks, ASignalToOneRankStopsTheSedimentOfEveryRank)
{
    ZEFRA_HEAVY_CASE();
    CaseFolder folder;
    // A sediment computation that does not converge: it iterates until the
    // signal comes.
    const std::string where = folder.path() + "/run";
    make_case(where, "trench", example_control("trench", {"F 2 ", "F 20 ", "P 10 ", "F 4 "}, "F 4 0.5 1000000 1e-30\nF 2 WIS\n"));
    const int status = run_with_signal_to_one_rank(where, 2, 1, SIGTERM, [&where] {
        return read_file(where + "/boogie").find("Trap efficiency after") != std::string::npos;
    });
    const std::string err = read_file(where + "/stderr.txt");
    // Rank 0, whose status the run ends with, saw no signal of its own: it
    // takes the other rank's, and ends as it would have ended itself.
    EXPECT_EQ(status, 128 + SIGTERM) << err;
    EXPECT_EQ(zefra_end_lines(err), 1) << err;
    EXPECT_NE(err.find("zefra: interrupted at iteration "), std::string::npos) << err;
    EXPECT_NE(err.find(" of letter S "), std::string::npos) << err;
    const std::string log = read_file(where + "/boogie");
    EXPECT_EQ(last_line(log), last_line(err.substr(0, err.find('\n'))));
    EXPECT_NE(log.find("Interrupted by SIGTERM "), std::string::npos) << log.substr(log.size() > 600 ? log.size() - 600 : 0);
}

// What ranks still cannot run ends before the first letter, on every rank,
// with the status of inconsistent input and its name in the log, before
// any file of the computation is written.
TEST(MpiSedimentRanks, WhatRanksCannotRunIsStillRefused)
{
    CaseFolder folder;
    struct Refused {
        std::string extra, named;
    };
    const std::vector<Refused> cases = {
        {"F 2 WD\n", "run letter D"},
    };
    int n = 0;
    for (const Refused& c : cases) {
        const std::string where = folder.path() + "/c" + std::to_string(n++);
        make_case(where, "trench", example_control("trench", {"F 2 ", "F 20 ", "P 10 "}, c.extra));
        const RankRun r = run_on_ranks(where, 2);
        EXPECT_EQ(r.status, 1) << c.extra << r.stderr_text;
        EXPECT_EQ(zefra_end_lines(r.stderr_text), 1) << r.stderr_text;
        EXPECT_NE(r.log().find("Not on MPI ranks yet: " + c.named), std::string::npos) << c.extra << r.log();
        EXPECT_FALSE(file_exists(where + "/sections.csv")) << c.extra;
    }
}

}  // namespace
}  // namespace zefra::test

#endif
