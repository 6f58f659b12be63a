// The example cases run as a user runs them: the executable in a copy of the
// example folder.  Each converges and writes the VTK file its README names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/case_folder.h"

namespace {

// The quick-look picture of the finished case in the current folder, made by
// tools/quicklook.py and checked by tests/tools/check_quicklook.py with
// `arguments` (the plan panels the case has, its blocks); skipped where
// python3 lacks numpy or matplotlib.
void expect_quicklook(const std::string& arguments)
{
#ifdef ZEFRA_PYTHON
    static const bool usable = std::system("'" ZEFRA_PYTHON "' -c 'import numpy, matplotlib' >/dev/null 2>&1") == 0;
    if (usable) {
        const int status =
            std::system(("'" ZEFRA_PYTHON "' '" ZEFRA_SOURCE_DIR "/tests/tools/check_quicklook.py' . " + arguments + " >quicklook.out 2>&1").c_str());
        EXPECT_EQ(status, 0) << zefra::test::read_file("quicklook.out");
        return;
    }
#endif
    GTEST_SKIP() << "the quick-look picture needs python3 with numpy and matplotlib";
}

// The checks of the quick-look picture of an example: the plan panels it has
// and its blocks.
std::string quicklook_checks(const std::string& name)
{
    // The river and the canal on one plan map; no bed shear among its plot variables.
    if (name == "side_branch") return "--panels speed,depth --blocks 2";
    return "--panels 'speed,depth,bed shear'";
}

}  // namespace

namespace zefra {
namespace {

void expect_example_converges(const std::string& name, const std::string& dimensions, const std::string& plot = "ParaView3.vtk",
                              const std::vector<std::pair<std::string, std::string>>& more_plots = {})
{
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/" + name + "/" + file, file);
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    EXPECT_TRUE(test::log_ends_with("Solution converged\n")) << test::log_text();
    expect_quicklook(quicklook_checks(name));
    ASSERT_TRUE(test::file_exists(plot));
    EXPECT_NE(test::read_file(plot).find(dimensions), std::string::npos);
    for (const auto& [file, size] : more_plots) {
        ASSERT_TRUE(test::file_exists(file)) << file;
        EXPECT_NE(test::read_file(file).find(size), std::string::npos) << file;
    }
}

TEST(Examples, StraightChannelConverges)
{
    ZEFRA_HEAVY_CASE();
    expect_example_converges("straight_channel", "DIMENSIONS 22 22 13\n");
}

TEST(Examples, BendConverges)
{
    ZEFRA_HEAVY_CASE();
    expect_example_converges("bend90", "DIMENSIONS 32 22 12\n");
}

// k and epsilon joined, every factor rising to 0.95, as the README advises
// for long reaches: the straight channel (50 m x 1 m cells, 10 layers)
// converges in fewer iterations than on its own settings (89 against 104);
// the bend, where the pressure at 0.1 slows the turning flow, in more (166
// against 125), as the README warns.
TEST(Examples, JoinedKAndEpsilonPayInTheStraightChannelNotInTheBend)
{
    ZEFRA_HEAVY_CASE();
    auto iterations = [](const char* example, const char* extra) {
        test::CaseFolder folder;
        const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/examples/" + example + "/";
        std::filesystem::copy_file(source + "koordina", "koordina");
        test::write_file("control", test::read_file(source + "control") + extra);
        EXPECT_EQ(test::run_executable("", nullptr), 1);
        long n = 0;
        EXPECT_EQ(std::sscanf(test::last_stderr_line().c_str(), "zefra: W converged at iteration %ld", &n), 1) << test::last_stderr_line();
        return n;
    };
    const char* joined = "K 3 0.95 0.95 0.95 0.1 0.95 0.95\nK 7 J 30\n";
    const long straight = iterations("straight_channel", ""), straight_joined = iterations("straight_channel", joined);
    EXPECT_LT(straight_joined, straight - 10);
    EXPECT_NEAR(straight_joined, 89, 5);
    const long bend = iterations("bend90", ""), bend_joined = iterations("bend90", joined);
    EXPECT_GT(bend_joined, bend + 20);
}

// The second-order upwind scheme for momentum (K 6: the fifth entry chooses
// the coefficients of u, v, w and of k and epsilon).  In the bend, whose first
// iterations are violent, k and epsilon need a relaxation of 0.3: with 0.5
// the unbounded scheme drives k below zero at the surface of the outer bank.
TEST(Examples, StraightChannelAndBendConvergeWithSecondOrderUpwindMomentum)
{
    ZEFRA_HEAVY_CASE();
    for (const auto& [name, extra] : {std::pair<std::string, std::string>{"straight_channel", "K 6 0 0 0 0 1 0\n"},
                                      {"bend90", "K 6 0 0 0 0 1 0\nK 3 0.8 0.8 0.8 0.2 0.3 0.3\n"}}) {
        SCOPED_TRACE(name);
        test::CaseFolder folder;
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/" + name + "/koordina", "koordina");
        test::write_file("control", test::read_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/" + name + "/control") + extra);
        EXPECT_EQ(test::run_executable("", nullptr), 1);
        EXPECT_TRUE(test::log_ends_with("Solution converged\n")) << test::log_text().substr(0, 2000);
    }
}

// The flood example's README quotes its outflow peak from `timeo`.
TEST(Examples, FloodReachGivesTheOutflowPeakOfItsReadme)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina", "timei"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/flood_reach/" + file, file);
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    std::istringstream rows(test::read_file("timeo"));
    std::string line;
    double peak = 0.0, when = 0.0;
    while (std::getline(rows, line)) {
        double t, in, middle, out;
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &t, &in, &middle, &out) == 4 && out > peak) peak = out, when = t;
    }
    // README: 19.9 m3/s at 27.2 min (the largest step at 1630 s).
    EXPECT_NEAR(peak, 19.94, 0.01);
    EXPECT_NEAR(when, 1630.0, 2.0);
    // The depth-averaged reach after the flood, from its two-layer plot file.
    ASSERT_TRUE(test::file_exists("ParaView2.vtk"));
    expect_quicklook("--panels 'speed,depth,bed shear'");
}

TEST(Examples, SideBranchConverges)
{
    // The river (39 node lines) and the canal (10) are plotted one file each.
    expect_example_converges("side_branch", "DIMENSIONS 40 12 9\n", "ParaView3.vtk", {{"ParaView3_b1.vtk", "DIMENSIONS 12 12 9\n"}});
}

TEST(Examples, TracerInTheBendConvergesAndIsPlotted)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/bend90_tracer/" + file, file);
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    const std::string log = test::log_text();
    EXPECT_NE(log.find("Solution converged\n"), std::string::npos);
    EXPECT_NE(log.find("Components converged after"), std::string::npos) << log;
    EXPECT_NE(log.find("; Q converged after "), std::string::npos);
    const std::string vtk = test::read_file("ParaView3.vtk");
    EXPECT_NE(vtk.find("SCALARS Water_Quality_0 float\n"), std::string::npos);
    EXPECT_NE(vtk.find("SCALARS Water_Quality_1 float\n"), std::string::npos);
    expect_quicklook("--panels 'speed,depth,quality 0,quality 1'");
}

TEST(Examples, DepthAveragedMeanderConverges)
{
    ZEFRA_HEAVY_CASE();
    expect_example_converges("meander_2d", "DIMENSIONS 242 22 2\n", "ParaView2.vtk");
}

TEST(Examples, TrenchFillsAndMovesDownstream)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/trench/" + file, file);
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    const std::string log = test::log_text();
    EXPECT_NE(log.find("Max bedlevchange = "), std::string::npos) << log;
    EXPECT_NE(log.find("Total change in bed levels: "), std::string::npos);
    // Ten flows, each written with the bed movement of the step before it,
    // and the final bed after the last letter B: its plot is the plot of
    // koordina.new, the grid the run leaves.
    ASSERT_TRUE(test::file_exists("pav2_00009.vtk"));
    ASSERT_TRUE(test::file_exists("pav2_00010.vtk"));
    EXPECT_FALSE(test::file_exists("pav2_00011.vtk"));
    EXPECT_NE(log.find("The bed moved after the last plot file: the plot file of the final bed is written\n"), std::string::npos);
    EXPECT_NE(test::read_file("pav2_00009.vtk").find("SCALARS Bed_movement float\n"), std::string::npos);
    const auto bed_levels = [](const std::string& vtk) {
        const std::size_t at = vtk.find("SCALARS Bed_level float\n");
        return at == std::string::npos ? std::string() : vtk.substr(at, vtk.find("SCALARS", at + 1) - at);
    };
    const std::string final_bed = bed_levels(test::read_file("pav2_00010.vtk"));
    ASSERT_FALSE(final_bed.empty());
    EXPECT_NE(final_bed, bed_levels(test::read_file("pav2_00009.vtk")));
    {
        const std::string run = folder.path() + "/final";
        std::filesystem::create_directory(run);
        std::filesystem::copy_file("koordina.new", run + "/koordina");
        std::string control = test::read_file("control");
        control.replace(control.find("F 2 WISB"), 8, "F 2 M   ");
        control.replace(control.find("F 20 10"), 7, "F 20 1 ");
        test::write_file(run + "/control", control);
        ASSERT_EQ(std::system(("cd '" + run + "' && " + std::string(ZEFRA_EXE) + " 2>/dev/null").c_str()) >> 8, 1);
        EXPECT_EQ(bed_levels(test::read_file(run + "/pav2_00000.vtk")), final_bed);
    }
    // Along the middle node line: the trench (x = 150 ... 190 m) has taken
    // sand on its upstream half and lost it below, and the sand is the only
    // thing that moved: 0.3 m above the fixed bed at most.
    std::istringstream before(test::read_file("koordina")), after(test::read_file("koordina.new"));
    double a[5], b[5], upstream = 0.0, downstream = 0.0;
    while (before >> a[0] >> a[1] >> a[2] >> a[3] >> a[4] && after >> b[0] >> b[1] >> b[2] >> b[3] >> b[4]) {
        EXPECT_GT(b[4] - a[4], -0.3 - 1e-6) << a[0] << " " << a[1];
        if (a[1] != 3) continue;
        if (a[2] >= 150.0 && a[2] <= 170.0) upstream += b[4] - a[4];
        if (a[2] >= 185.0 && a[2] <= 200.0) downstream += b[4] - a[4];
        // README: scoured down to the fixed bed from x = 185 to 205 m, +0.5 m
        // at 155 m and +0.9 m at 160 m.
        if (a[2] >= 185.0 && a[2] <= 205.0) {
            EXPECT_NEAR(b[4] - a[4], -0.3, 1e-3) << a[2];
        } else if (a[2] == 155.0) {
            EXPECT_NEAR(b[4] - a[4], 0.5, 0.05);
        } else if (a[2] == 160.0) {
            EXPECT_NEAR(b[4] - a[4], 0.9, 0.05);
        }
    }
    EXPECT_GT(upstream, 1.0);
    EXPECT_LT(downstream, -0.5);
    EXPECT_NE(log.find(" columns would give more sediment in the step of "), std::string::npos);
    // The last of the series and koordina.new against koordina: the trench
    // filled at its upstream side, scoured below.
    expect_quicklook("--panels 'speed,depth,bed change' --eroded-and-deposited");
}

// The six residuals of the "Iter:" line of iteration n (empty when missing).
std::vector<double> residuals(const std::string& log, int n)
{
    const std::string tag = "Iter: " + std::to_string(n) + ", Resid: ";
    const std::size_t at = log.find(tag);
    std::vector<double> r(6);
    if (at == std::string::npos ||
        std::sscanf(log.c_str() + at + tag.size(), "%lf %lf %lf %lf %lf %lf", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]) != 6)
        return {};
    return r;
}

// The river with dry banks, as its folder holds it: the start-up figures its
// README quotes, then the flow with its free surface on the line solver.  By
// hand: the minimum depth is 1.5 % of the 800 m centre line over 81 node
// lines, 0.148 m; at the outflow (water level 100.82 m) the floodplain, 2 m
// above the bottom at 99.32 m, is dug down to 100.672 m, by 0.648 m; in
// every section the three floodplain nodes and the highest bank node (1.6 m
// above the bottom, 0.12 m under the water at the inflow) on either side are
// lowered: 8 x 81 = 648 nodes.  The flow: 53 m3/s through every section; 1.5
// m is the normal depth of the channel (Strickler 40, slope 0.85 per mille),
// which the 3D flow, meeting the bed with a little less resistance than the
// Manning formula, undercuts by a few per cent upstream of the held
// outflow level.
TEST(Examples, RiverWithDryBanksConvergesWithItsFreeSurface)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/examples/meander_banks/";
    for (const char* file : {"control", "koordina"}) std::filesystem::copy_file(source + file, file);
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    const std::string log = test::log_text();
    EXPECT_NE(log.find("Minimum depth 0.148 m (1.5 % of the mean cell length; F 23 sets it): 648 of 2025 bed nodes lowered to give their "
                       "columns that depth, the most by 0.648 m at node (81,1)\n"),
              std::string::npos);
    long iterations = 0;
    ASSERT_EQ(std::sscanf(test::last_stderr_line().c_str(), "zefra: W converged at iteration %ld", &iterations), 1) << test::last_stderr_line();
    EXPECT_LE(iterations, 250) << "its README: 229";
    EXPECT_GE(iterations, 210);
    EXPECT_NE(log.find("Surface not updated, Convergence = "), std::string::npos) << "the surface has settled";
    ASSERT_TRUE(test::file_exists("ParaView3.vtk"));
    EXPECT_NE(test::read_file("ParaView3.vtk").find("DIMENSIONS 82 26 10\n"), std::string::npos);
    // sections.csv: i, discharge, mean level and deepest water of each section.
    std::istringstream table(test::read_file("sections.csv"));
    std::string row;
    std::getline(table, row);
    std::vector<double> level(82), deepest(82);
    int rows = 0;
    while (std::getline(table, row)) {
        double time, x, q, low, mean, high, deep;
        int i;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%d,%lf,%lf,%lf,%lf,%lf,%lf", &time, &i, &x, &q, &low, &mean, &high, &deep), 8) << row;
        EXPECT_NEAR(q, 53.0, 53.0 * 1e-3) << row;
        level[i] = mean, deepest[i] = deep;
        ++rows;
    }
    EXPECT_EQ(rows, 81);
    EXPECT_NEAR(deepest[81], 1.5, 0.02) << "the outflow level is held";
    for (int i : {1, 41}) {
        EXPECT_LT(deepest[i], 1.5) << i;
        EXPECT_GT(deepest[i], 0.96 * 1.5) << i;
    }
    // The README: the surface falls 0.635 m along the reach (0.79 per mille;
    // the start-up's backwater levels fell 0.905 m).
    EXPECT_NEAR(level[1] - level[81], 0.635, 0.01);
    expect_quicklook("--panels 'speed,depth,bed shear'");
}


// The river with dry banks at the relaxation that converges long reaches
// fastest (0.95, k and epsilon joined): from the first iteration on it comes
// apart; rising to it over the first 30 iterations it converges to the
// surface of its README.
TEST(Examples, RiverWithDryBanksTakesHighRelaxationWhenItRises)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/examples/meander_banks/";
    std::filesystem::copy_file(source + "koordina", "koordina");
    const std::string control = test::read_file(source + "control") + "K 3 0.95 0.95 0.95 0.1 0.95 0.95\n";
    test::write_file("control", control + "K 7 J\n");
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    long iterations = 0;
    ASSERT_EQ(std::sscanf(test::last_stderr_line().c_str(), "zefra: W diverged at iteration %ld", &iterations), 1) << test::last_stderr_line();
    EXPECT_LT(iterations, 30);

    test::write_file("control", control + "K 7 J 30\n");
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    ASSERT_EQ(std::sscanf(test::last_stderr_line().c_str(), "zefra: W converged at iteration %ld", &iterations), 1) << test::last_stderr_line();
    EXPECT_LE(iterations, 250);
    std::istringstream table(test::read_file("sections.csv"));
    std::string row;
    std::getline(table, row);
    double first = 0.0, last = 0.0;
    while (std::getline(table, row)) {
        double time, x, q, low, mean;
        int i;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%d,%lf,%lf,%lf,%lf", &time, &i, &x, &q, &low, &mean), 6) << row;
        if (i == 1) first = mean;
        if (i == 81) last = mean;
    }
    EXPECT_NEAR(first - last, 0.635, 0.01) << "the fall of the surface in the README";
}

// The README shows the input check of the meander as the check prints it.
TEST(Examples, TheReadmeShowsTheCheckOfTheMeanderAsItIs)
{
    test::CaseFolder folder;
    const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/examples/meander_banks/";
    for (const char* file : {"control", "koordina"}) std::filesystem::copy_file(source + file, file);
    std::string report;
    ASSERT_EQ(test::run_executable("--check", &report), 0);
    std::string indented;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) indented += "    " + line + "\n";
    const std::string readme = test::read_file(std::string(ZEFRA_SOURCE_DIR) + "/README.md");
    EXPECT_NE(readme.find("For `examples/meander_banks`:\n\n" + indented + "\n"), std::string::npos) << indented;
}

// The same river with every relaxation factor raised comes apart within a few
// iterations.  The line after "Solution diverged" names the equation of the
// stop and the cell with the largest residual: the same cell as the largest
// "Large residual" report of that equation in the last iteration, its share
// of the equation's residual, and a column at least the minimum depth deep.
TEST(Examples, RiverWithDryBanksRaisedRelaxationSaysWhereItDiverges)
{
    test::CaseFolder folder;
    const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/examples/meander_banks/";
    std::filesystem::copy_file(source + "koordina", "koordina");
    test::write_file("control", test::read_file(source + "control") + "K 3 0.9 0.9 0.9 0.8 0.5 0.5\nK 1 30 50000\n");
    EXPECT_EQ(test::run_executable("", nullptr), 1);
    const std::string log = test::log_text();
    const std::size_t stop = log.find("Solution diverged\nLargest residual in equation ");
    ASSERT_NE(stop, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    int e = 0, i = 0, j = 0, k = 0, stopped_e = 0;
    long iter = 0;
    double cell = 0.0, depth = 0.0, largest = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + stop, "Solution diverged\nLargest residual in equation %d (%*[^)]): %lf in cell (%d,%d,%d), column depth %lf m.",
                          &e, &cell, &i, &j, &k, &depth),
              6)
        << log.substr(stop, 300);
    EXPECT_NE(log.find(" m. The run is diverging; lower relaxation factors in K 3 (or a larger minimum depth in F 23) help\n", stop), std::string::npos);
    ASSERT_EQ(std::sscanf(log.c_str() + log.rfind("W diverged at iteration "), "W diverged at iteration %ld (largest residual %*g, equation %d)", &iter,
                          &stopped_e),
              2);
    EXPECT_EQ(e, stopped_e);
    EXPECT_LT(iter, 30);
    const std::vector<double> last = residuals(log, static_cast<int>(iter));
    ASSERT_EQ(last.size(), 6u);
    EXPECT_GT(cell, 0.0);
    EXPECT_LE(cell, last[e - 1] * 1.001);
    EXPECT_GE(depth, 0.148 - 5e-4);
    EXPECT_LE(depth, 1.73);
    // The largest single residual the solver reported for equation e in
    // that iteration sits in the named cell.
    int at_i = 0, at_j = 0, at_k = 0;
    for (std::size_t at = log.find("Iter: " + std::to_string(iter - 1) + ", Resid: "); (at = log.find("Large residual for f(", at + 1)) < stop;) {
        int li = 0, lj = 0, lk = 0, le = 0;
        double r = 0.0;
        if (std::sscanf(log.c_str() + at, "Large residual for f(%d,%d,%d,%d) : %lf", &li, &lj, &lk, &le, &r) != 5 || le != e || r <= largest) continue;
        largest = r;
        at_i = li;
        at_j = lj;
        at_k = lk;
    }
    EXPECT_GT(largest, 0.0);
    EXPECT_EQ(at_i, i);
    EXPECT_EQ(at_j, j);
    EXPECT_EQ(at_k, k);
}

}  // namespace
}  // namespace zefra
