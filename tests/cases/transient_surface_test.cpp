// The transient free surface (F 36 1) through the program entry: a seiche in
// a closed basin keeps its volume, swings with the period of a long wave,
// 2 L / sqrt(g h), and its amplitude does not depend on the time step; a step
// too long for the surface is computed in parts instead of growing the
// oscillation; the block correction of the pressure runs with the held top
// cells.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/physics.h"
#include "engine/grid/columns.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "tests/support/case_folder.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

// A basin 100 m long and 20 m wide on a flat bed at 100 m, 5 m x 5 m
// columns, 2 m of water; an opening at its upstream end lets 4 m3/s in for
// the first 10 s and is closed after, which sets the water swinging.
constexpr double Length = 100.0, Width = 20.0, Depth = 2.0, Inflow = 4.0, Filling = 10.0;
constexpr int Nodes = 21, Rows = 5;

void write_basin(double step, double seconds, const std::string& extra)
{
    std::string grid;
    char line[160];
    for (int i = 1; i <= Nodes; ++i)
        for (int j = 1; j <= Rows; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f 100.0\n", i, j, Length * (i - 1) / (Nodes - 1), Width * (j - 1) / (Rows - 1));
            grid += line;
        }
    test::write_file("koordina", grid);
    // The discharge of the opening (D rows) steps from 4 to 0 at 10 s, a time
    // every step of the tests starts at.
    test::write_file("timei", "I 0 0 0 0 0\nD 0 4 0 0 0 0 0 0 0 0 0\nI 9.999 0 0 0 0\nD 9.999 4 0 0 0 0 0 0 0 0 0\n"
                              "I 10 0 0 0 0\nD 10 0 0 0 0 0 0 0 0 0 0\nI 100000 0 0 0 0\nD 100000 0 0 0 0 0 0 0 0 0 0\n");
    std::snprintf(line, sizeof line,
                  "G 1 %d %d 6 1\nW 1 35 %g %g\nG 7 0 1 2 %d 2 6 0 0 %g 0 0 0\nF 33 %g 10\nF 36 1\nK 1 %ld 50000\nK 5 0 0 0 1 0 0\nF 2 W\n", Nodes,
                  Rows, Inflow, 100.0 + Depth, Rows, Inflow, step, std::lround(seconds / step));
    test::write_file("control", line + extra);
}

double water_volume()
{
    double v = 0.0;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) v += m_armap[i][j] * column_depth(i, j);
    return v;
}

// The amplitude of the first mode of the basin, the surface along the middle
// row projected on cos(pi x / L), at every move of the surface (`surflog`
// has one block a move: the levels across the basin, then along it).
std::vector<double> first_mode()
{
    std::istringstream log(test::read_file("surflog"));
    std::vector<double> levels, mode;
    std::string line;
    while (std::getline(log, line)) {
        int i, j;
        double level;
        if (std::sscanf(line.c_str(), "WL(%d,%d) = %lf", &i, &j, &level) != 3) continue;
        levels.push_back(level);
        if (static_cast<int>(levels.size()) < Rows + Nodes) continue;
        double mean = 0.0;
        for (int n = 0; n < Nodes; ++n) mean += levels[Rows + n] / Nodes;
        double projection = 0.0, norm = 0.0;
        for (int n = 0; n < Nodes; ++n) {
            const double weight = n == 0 || n == Nodes - 1 ? 0.5 : 1.0, c = std::cos(M_PI * n / (Nodes - 1));
            projection += weight * (levels[Rows + n] - mean) * c;
            norm += weight * c * c;
        }
        mode.push_back(projection / norm);
        levels.clear();
    }
    return mode;
}

struct Swing {
    double period = 0.0;     // s, from the zero crossings after the filling
    double amplitude4 = 0.0; // m, the largest first-mode amplitude in the fifth period
};

// `move` is the time between two surface moves.
Swing swing(const std::vector<double>& mode, double move)
{
    std::vector<double> crossings;
    for (std::size_t n = 1; n < mode.size(); ++n) {
        const double t = move * static_cast<double>(n + 1);
        if (t > Filling + 2.0 && (mode[n - 1] > 0.0) != (mode[n] > 0.0))
            crossings.push_back(t - move + move * mode[n - 1] / (mode[n - 1] - mode[n]));
    }
    Swing s;
    if (crossings.size() < 11) return s;
    s.period = 2.0 * (crossings[10] - crossings[0]) / 10.0;
    for (std::size_t n = 0; n < mode.size(); ++n) {
        const double t = move * static_cast<double>(n + 1);
        if (t >= crossings[8] && t <= crossings[10]) s.amplitude4 = std::max(s.amplitude4, std::fabs(mode[n]));
    }
    return s;
}

// The seiche keeps the volume that entered, swings with the long-wave
// period and damps by the bed friction alone: halving the step changes the
// amplitude after four periods by little.  On the cells and, with F 44 1, on
// the columns of the depth-averaged solver, whose surface rises by the water
// each column gains as the cells' surface does.
class Seiche : public testing::TestWithParam<const char*> {};

TEST_P(Seiche, KeepsItsVolumePeriodAndAmplitude)
{
    ZEFRA_HEAVY_CASE();
    Swing swings[2];
    for (int n = 0; n < 2; ++n) {
        const double step = n == 0 ? 0.5 : 0.25;
        test::CaseFolder folder;
        write_basin(step, 260.0, GetParam());
        ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
        // No water crossed the closed basin's boundaries after the filling.
        const double volume = Length * Width * Depth + Inflow * Filling;
        const test::Validation seiche{test::Topic::free_surface, std::string("Seiche in a closed basin 100 m x 20 m, 2 m deep, step ") +
                                                                     (step == 0.5 ? "0.5 s" : "0.25 s") + (*GetParam() ? ", on the columns" : "")};
        seiche.record("water volume after 260 s, m3", water_volume(), volume, test::relative(1e-6), "volume balance: 4000 m3 and 40 m3 let in");
        EXPECT_NEAR(water_volume() / volume, 1.0, 1e-6) << water_volume() << " m3";
        swings[n] = swing(first_mode(), step);
        const double depth = volume / (Length * Width), long_wave = 2.0 * Length / std::sqrt(Gravity * depth);
        seiche.record("period of the first mode, s", swings[n].period, long_wave, test::relative(0.02), "long-wave period 2 L / sqrt(g h)");
        EXPECT_NEAR(swings[n].period / long_wave, 1.0, 0.02) << swings[n].period << " s against " << long_wave << " s";
    }
    ASSERT_GT(swings[0].amplitude4, 0.02);
    EXPECT_NEAR(swings[1].amplitude4 / swings[0].amplitude4, 1.0, 0.05) << swings[0].amplitude4 << " m and " << swings[1].amplitude4 << " m";
}

INSTANTIATE_TEST_SUITE_P(TransientSurface, Seiche, testing::Values("", "F 44 1\n"));

// F 33 without inner iterations: a surface that moves with the water takes
// ten a step (one let the seiche swing 12 % slow and grow), and says so.
TEST(TransientSurface, StepWithoutInnerIterationsTakesTen)
{
    ZEFRA_HEAVY_CASE();
    std::vector<double> modes[2];
    for (int n = 0; n < 2; ++n) {
        test::CaseFolder folder;
        write_basin(0.5, 60.0, "");
        std::string control = test::read_file("control");
        if (n == 1) control.replace(control.find("F 33 0.5 10\n"), 12, "F 33 0.5\n");
        test::write_file("control", control);
        ASSERT_EQ(test::run_case(control), 1) << test::log_tail();
        EXPECT_EQ(test::log_text().find("Transient surface: 10 inner iterations a step (F 33 gives none)\n") != std::string::npos, n == 1);
        modes[n] = first_mode();
    }
    ASSERT_EQ(modes[0].size(), modes[1].size());
    ASSERT_GT(modes[0].size(), 100u);
    for (std::size_t m = 0; m < modes[0].size(); ++m) EXPECT_DOUBLE_EQ(modes[1][m], modes[0][m]) << m;
}

// A step the surface wave crosses in more than a cell (2 s: surface Courant
// number 1.8) is computed in parts, says so, and swings as the short steps do.
TEST(TransientSurface, LongStepIsComputedInPartsAndSwingsAsShortOnes)
{
    ZEFRA_HEAVY_CASE();
    Swing swings[2];
    for (int n = 0; n < 2; ++n) {
        const double step = n == 0 ? 2.0 : 0.5;
        test::CaseFolder folder;
        write_basin(step, 260.0, "");
        ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
        if (n == 0) {
            // sqrt(9.81 x 2) x 2 s / 5 m = 1.77 at the start.
            const std::string log = test::log_text();
            EXPECT_NE(log.find("Transient surface: surface Courant number 1.77 at the time step 2 s (stable below 0.8): each step is "
                               "computed in 3 parts of 0.666667 s\n"),
                      std::string::npos)
                << test::log_tail();
            // The end line gives the largest, under the seiche's crest.
            EXPECT_NE(log.find("each in up to 3 parts (surface Courant number 1.8"), std::string::npos) << test::log_tail();
        }
        swings[n] = swing(first_mode(), n == 0 ? 2.0 / 3.0 : 0.5);
    }
    ASSERT_GT(swings[1].amplitude4, 0.02);
    EXPECT_NEAR(swings[0].amplitude4 / swings[1].amplitude4, 1.0, 0.05);
    EXPECT_NEAR(swings[0].period / swings[1].period, 1.0, 0.01);
}

// Second order in time (F 208) under the transient surface: the velocities
// keep the first-order term that pairs with the surface's move (which is
// second order for the waves), the log says so, and the seiche swings as
// without it.
TEST(TransientSurface, SecondOrderTimeKeepsTheSurfacePairing)
{
    ZEFRA_HEAVY_CASE();
    Swing swings[2];
    for (int n = 0; n < 2; ++n) {
        test::CaseFolder folder;
        write_basin(0.5, 260.0, n == 0 ? "" : "F 208 1\n");
        ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
        if (n == 1) {
            EXPECT_NE(test::log_text().find("F 208 under the transient surface (F 36 1): the velocities keep the first-order"), std::string::npos);
        }
        swings[n] = swing(first_mode(), 0.5);
    }
    EXPECT_NEAR(swings[1].period / swings[0].period, 1.0, 1e-3);
    EXPECT_NEAR(swings[1].amplitude4 / swings[0].amplitude4, 1.0, 1e-3);
}

// A flood through a river reach 1 km long and 20 m wide, bed slope 4e-4,
// Strickler 30: 10 m3/s, then 10 -> 30 -> 10 m3/s over 20 minutes from
// t = 600 s.  The run's `timeo` holds at every step the discharge through the
// inflow face, the outflow face and three cross-sections between, and the
// level at the middle and at the outflow face.
constexpr double ReachLength = 1000.0, ReachWidth = 20.0, ReachSlope = 4e-4, ReachStrickler = 30.0, BaseFlow = 10.0;
constexpr int ReachNodes = 41;

double flood_inflow(double t)
{
    if (t < 600.0 || t > 1800.0) return BaseFlow;
    const double s = std::sin(M_PI * (t - 600.0) / 1200.0);
    return BaseFlow + 20.0 * s * s;
}

// Depth of uniform flow of `discharge` in the reach's rectangular section.
double normal_depth(double discharge)
{
    double h = 1.0;
    for (int n = 0; n < 100; ++n) {
        const double area = ReachWidth * h, radius = area / (ReachWidth + 2.0 * h);
        h *= std::pow(discharge / (ReachStrickler * area * std::pow(radius, 2.0 / 3.0) * std::sqrt(ReachSlope)), 0.6);
    }
    return h;
}

// `level_series`: the outflow level of the rows rises by 0.3 m between 300
// and 900 s (for F 209 1); `levels` node levels, `inner` inner iterations.
void write_reach(double step, double seconds, const std::string& extra, bool level_series = false, int levels = 6, int inner = 5)
{
    std::string text;
    char line[200];
    for (int i = 1; i <= ReachNodes; ++i) {
        const double x = ReachLength * (i - 1) / (ReachNodes - 1);
        for (int j = 1; j <= Rows; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f\n", i, j, x, ReachWidth * (j - 1) / (Rows - 1), 100.0 + ReachSlope * (ReachLength - x));
            text += line;
        }
    }
    test::write_file("koordina", text);
    const double outflow_level = 100.0 + normal_depth(BaseFlow);
    text.clear();
    for (double t = 0.0; t <= 4000.0; t += 30.0) {
        const double h = outflow_level + (level_series ? 0.3 * std::clamp((t - 300.0) / 600.0, 0.0, 1.0) : 0.0);
        std::snprintf(line, sizeof line, "I %g %.6f 0 0 %.6f\n", t, flood_inflow(t), h);
        text += line;
    }
    std::snprintf(line, sizeof line, "O 0 7\nf 1 3 2\nf 11 3 2\nf 21 3 2\nf 31 3 2\nf 41 3 2\nz 21 3 %d\nz 41 3 %d\n", levels, levels);
    text += line;
    test::write_file("timei", text);
    std::snprintf(line, sizeof line,
                  "G 1 %d %d %d 1\nW 1 %g %g %.6f\nW 2 5 1 11 21 31 41\nF 33 %g %d\nF 36 1\nK 1 %ld 50000\nK 5 0 0 0 1 0 0\nF 81 400\nF 2 W\n",
                  ReachNodes, Rows, levels, ReachStrickler, BaseFlow, outflow_level, step, inner, std::lround(seconds / step));
    test::write_file("control", line + extra);
}

// The rows of `timeo`: time, the discharges at node lines 1, 11, 21, 31 and
// 41, the levels at the middle and the outflow.
std::vector<std::vector<double>> timeo_rows(std::size_t columns = 8)
{
    std::vector<std::vector<double>> rows;
    std::istringstream in(test::read_file("timeo"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double v; values >> v;) row.push_back(v);
        if (row.size() == columns) rows.push_back(row);
    }
    return rows;
}

// Time and value of the largest entry of column c, the time refined by a
// parabola through the three steps around it.
std::pair<double, double> peak(const std::vector<std::vector<double>>& rows, int c)
{
    std::size_t n = 1;
    for (std::size_t m = 1; m + 1 < rows.size(); ++m)
        if (rows[m][c] > rows[n][c]) n = m;
    const double y0 = rows[n - 1][c], y1 = rows[n][c], y2 = rows[n + 1][c], dt = rows[n + 1][0] - rows[n][0];
    return {rows[n][0] + 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2) * dt, y1};
}

// On the columns of the depth-averaged solver: the reach stores what came in
// and did not leave, and the outflow peak does not move when the step is
// halved.
TEST(TransientSurface, FloodKeepsItsWaterAndDoesNotDependOnTheStep)
{
    ZEFRA_HEAVY_CASE();
    double start_volume = 0.0;
    {
        test::CaseFolder folder;
        write_reach(1.0, 0.0, "F 44 1\n");
        ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
        start_volume = water_volume();
    }
    std::pair<double, double> out[2], in[2];
    for (int n = 0; n < 2; ++n) {
        const double step = n == 0 ? 1.0 : 0.5;
        test::CaseFolder folder;
        write_reach(step, 1500.0, "F 44 1\n");
        ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
        const auto rows = timeo_rows();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(std::lround(1500.0 / step)));
        if (n == 0) {
            // Each line holds the discharges after a step: what entered and
            // left during it, to the change of the faces' areas by the move.
            double stored = 0.0;
            for (const auto& r : rows) stored += (r[1] - r[5]) * step;
            EXPECT_GT(stored, 2000.0);
            const test::Validation flood{test::Topic::flood, "Flood 10 -> 30 -> 10 m3/s through a reach 1 km x 20 m, S = 4e-4, on the columns"};
            flood.record("water stored in the reach, m3", water_volume() - start_volume, stored, test::relative(1e-3),
                         "volume balance: inflow less outflow over the steps");
            EXPECT_NEAR((water_volume() - start_volume) / stored, 1.0, 1e-3) << water_volume() - start_volume << " m3 against " << stored << " m3";
        }
    }
    for (int n = 0; n < 2; ++n) {
        const double step = n == 0 ? 1.0 : 0.5;
        test::CaseFolder folder;
        write_reach(step, 2000.0, "F 44 1\n");
        ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
        const auto rows = timeo_rows();
        in[n] = peak(rows, 1);
        out[n] = peak(rows, 5);
    }
    const double travel = out[0].first - in[0].first;
    EXPECT_GT(travel, 100.0);
    EXPECT_LT(std::fabs(out[1].first - out[0].first), 0.01 * travel) << out[0].first << " s and " << out[1].first << " s";
    EXPECT_NEAR(out[1].second / out[0].second, 1.0, 0.01);
}

// F 209 1: the outflow face holds the level of the rows while the flood
// arrives and leaves.
TEST(TransientSurface, DownstreamLevelSeriesHoldsTheOutflowLevel)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    write_reach(2.0, 2400.0, "F 44 1\nF 209 1\n", true);
    ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
    const double base = 100.0 + normal_depth(BaseFlow);
    double worst = 0.0;
    for (const auto& r : timeo_rows())
        if (r[0] > 60.0) worst = std::max(worst, std::fabs(r[7] - (base + 0.3 * std::clamp((r[0] - 300.0) / 600.0, 0.0, 1.0))));
    const test::Validation held{test::Topic::flood, "Flood through a reach 1 km x 20 m, outflow level from a series rising 0.3 m (F 209 1)"};
    held.record("largest outflow level difference from the series, m", worst, 0.0, test::absolute(0.01), "the level series given");
    EXPECT_LT(worst, 0.01) << worst << " m";
}

// The same flood on the water cells (four levels, ten inner iterations a
// step) and on the columns: once the reach has settled from its start, the
// outflow hydrographs differ by less than 5 % of their peak.
TEST(TransientSurface, FloodOnTheCellsPassesAsOnTheColumns)
{
    ZEFRA_HEAVY_CASE();
    std::vector<std::vector<double>> rows[2];
    for (int n = 0; n < 2; ++n) {
        test::CaseFolder folder;
        write_reach(2.0, 2000.0, n == 0 ? "" : "F 44 1\n", false, 4, 10);
        ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
        rows[n] = timeo_rows();
    }
    ASSERT_EQ(rows[0].size(), rows[1].size());
    const double top = peak(rows[1], 5).second;
    double worst = 0.0;
    for (std::size_t m = 0; m < rows[0].size(); ++m)
        if (rows[0][m][0] >= 1000.0) worst = std::max(worst, std::fabs(rows[0][m][5] - rows[1][m][5]));
    EXPECT_GT(top, 15.0);
    EXPECT_LT(worst, 0.05 * top) << worst << " m3/s against a peak of " << top << " m3/s";
}

// A long flood (six hours) on a steep reach, 10 km at 3e-3, 60 m wide: its
// kinematic-wave number T S0 sqrt(g / h) is above 200, so the wave is
// kinematic and its peak travels at dQ/dA, 5/3 U of the peak in a wide
// channel (the side walls take 3 % off that), hardly lowered on its way.
TEST(TransientSurface, FloodOnASteepReachTravelsAtTheKinematicCelerity)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    constexpr double length = 10000.0, width = 60.0, slope = 3e-3, strickler = 30.0, base = 30.0, start = 1800.0, duration = 21600.0;
    constexpr int nodes = 101, rows = 4;
    const auto wide_depth = [&](double q) { return std::pow(q / (strickler * width * std::sqrt(slope)), 0.6); };
    std::string text;
    char line[200];
    for (int i = 1; i <= nodes; ++i)
        for (int j = 1; j <= rows; ++j) {
            const double x = length * (i - 1) / (nodes - 1);
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f\n", i, j, x, width * (j - 1) / (rows - 1), 100.0 + slope * (length - x));
            text += line;
        }
    test::write_file("koordina", text);
    text.clear();
    for (double t = 0.0; t <= 18000.0; t += 60.0) {
        const double s = t < start || t > start + duration ? 0.0 : std::sin(M_PI * (t - start) / duration);
        std::snprintf(line, sizeof line, "I %g %.6f 0 0 0\n", t, base + 2.0 * base * s * s);
        text += line;
    }
    test::write_file("timei", text + "O 0 2\nf 21 3 2\nf 81 3 2\n");
    // The outflow level of the base flow's uniform depth (walls included).
    double h = 0.5;
    for (int n = 0; n < 100; ++n) {
        const double area = width * h, radius = area / (width + 2.0 * h);
        h *= std::pow(base / (strickler * area * std::pow(radius, 2.0 / 3.0) * std::sqrt(slope)), 0.6);
    }
    std::snprintf(line, sizeof line,
                  "G 1 %d %d 6 1\nW 1 %g %g %.6f\nW 2 11 1 11 21 31 41 51 61 71 81 91 101\nF 23 0 0.1\nF 33 5 3\nF 36 1\nF 44 1\n"
                  "K 1 3500 50000\nK 5 0 0 0 1 0 0\nF 81 400\nF 2 W\n",
                  nodes, rows, strickler, base, 100.0 + h);
    test::write_file("control", line);
    ASSERT_EQ(test::run_case(test::read_file("control")), 1) << test::log_tail();
    const auto hydrographs = timeo_rows(3);
    const auto upstream = peak(hydrographs, 1), downstream = peak(hydrographs, 2);
    const double celerity = 6000.0 / (downstream.first - upstream.first);
    const double q = 0.5 * (upstream.second + downstream.second) / width;
    const double kinematic = 5.0 / 3.0 * q / wide_depth(q * width);
    const test::Validation wave{test::Topic::flood, "Six-hour flood 30 -> 90 -> 30 m3/s over 10 km x 60 m, S = 3e-3, Strickler 30"};
    wave.record("peak celerity between 2 km and 8 km, m/s", celerity, kinematic, test::relative(0.03), "kinematic wave dQ/dA = 5/3 U");
    EXPECT_NEAR(celerity / kinematic, 1.0, 0.03) << celerity << " m/s against " << kinematic << " m/s";
    EXPECT_GT(downstream.second, 0.995 * upstream.second);
    EXPECT_GT(upstream.second, 2.95 * base);
}

}  // namespace
}  // namespace zefra
