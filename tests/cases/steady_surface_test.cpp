// The steady free surface through the program entry: the backwater curve
// behind a raised outflow level against the standard step for each steady
// method (F 36 0, 2 and 3), a uniform channel under the weight of the water
// (F 36 3), a run that may stop only once its surface has settled, and
// closed basins: at rest, filling and draining through G 7 openings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/common/physics.h"
#include "engine/grid/columns.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_surface.h"
#include "tests/support/case_folder.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

// A wide channel (side walls without friction) 20 m wide, q = 1 m2/s,
// Strickler 35, its bed falling with the slope of 1 m normal depth, on 25 m
// cells and the levels of the straight channel example, refined towards the
// bed.  The outflow level is held `held` m above the bed there.
constexpr double M = 35.0, UnitDischarge = 1.0, NormalDepth = 1.0, Width = 20.0;
const std::string Levels = "G 3 0 3 6 10 15 20 30 40 55 70 85 100\n";

double bed_slope()
{
    const double u = UnitDischarge / NormalDepth;
    return u * u / (M * M * std::pow(NormalDepth, 4.0 / 3.0));
}

double bed(double x)
{
    return 100.0 - bed_slope() * x;
}

// Runs the channel of `length` m with the extra data sets; returns the status.
int run_channel(double length, double held, const std::string& extra)
{
    const int x = static_cast<int>(length / 25.0) + 1;
    std::string grid;
    char line[200];
    for (int i = 1; i <= x; ++i)
        for (int j = 1; j <= 4; ++j) {
            const double along = 25.0 * (i - 1);
            std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.6f\n", i, j, along, Width * (j - 1) / 3.0, bed(along));
            grid += line;
        }
    test::write_file("koordina", grid);
    std::snprintf(line, sizeof line, "G 1 %d 4 12 1\nW 1 %g %g %.6f\nK 5 0 0 0 1 0 0\nK 2 1 1\nF 142 0.00001\n", x, M, UnitDischarge * Width,
                  bed(length) + held);
    return test::run_case(line + Levels + extra + "F 2 W\n");
}

double mean_top(int i)
{
    double s = 0.0;
    for (int j = 1; j <= ynumber; ++j) s += zval[i][j][znumber];
    return s / ynumber;
}

// The surface has settled in the run that converged.
bool settled()
{
    return test::converged() && SurfaceSettled && test::log_text().find("Surface not updated") != std::string::npos;
}

// The standard step upstream from the outflow, 1 m at a time (fourth-order
// Runge-Kutta): dh/dx = (S0 - Sf) / (1 - Fr^2), with the Manning-Strickler
// friction slope Sf = Q^2 / (M^2 A^2 R^(4/3)) of the section (A = B h, and
// R = A / B: the side walls carry no friction) and Fr^2 = Q^2 B / (g A^3).
// Returns the depth at every metre.
std::vector<double> standard_step(double length, double held)
{
    const double q = UnitDischarge * Width;
    auto rise = [&](double h) {
        const double area = Width * h, radius = area / Width;
        const double friction = q * q / (M * M * area * area * std::pow(radius, 4.0 / 3.0));
        const double froude2 = q * q * Width / (Gravity * area * area * area);
        return (bed_slope() - friction) / (1.0 - froude2);
    };
    const int n = static_cast<int>(length);
    std::vector<double> depth(n + 1);
    double h = held;
    depth[n] = h;
    for (int m = n; m > 0; --m) {
        const double k1 = rise(h), k2 = rise(h - 0.5 * k1), k3 = rise(h - 0.5 * k2), k4 = rise(h - k3);
        h -= (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
        depth[m - 1] = h;
    }
    return depth;
}

// Largest distance (m) between the computed levels at the node lines and the
// standard step.
double worst_against_standard_step(double length, double held)
{
    const std::vector<double> depth = standard_step(length, held);
    double worst = 0.0;
    for (int i = 1; i <= xnumber; ++i) {
        const int at = static_cast<int>(std::lround(xval[i][1]));
        worst = std::max(worst, std::fabs(mean_top(i) - (bed(at) + depth[at])));
    }
    return worst;
}

// A weir-like level 2.5 m above the bed at the end of a 1 km reach of 1 m
// normal depth: the surface rises 6 cm at the inflow above the level start.
TEST(SteadySurface, BackwaterCurveFollowsTheStandardStepWithEachMethod)
{
    ZEFRA_HEAVY_CASE();
    const double length = 1000.0, held = 2.5;
    for (int method : {0, 2, 3}) {
        test::CaseFolder folder;
        ASSERT_EQ(run_channel(length, held, "K 1 8000 5\nF 36 " + std::to_string(method) + "\n"), 1) << method;
        ASSERT_TRUE(settled()) << method << "\n" << test::log_tail();
        const test::Validation backwater{test::Topic::free_surface, "Backwater over 1 km, q = 1 m2/s, 1 m normal depth, held 2.5 m deep, F 36 " +
                                                                        std::to_string(method)};
        backwater.record("largest level difference from the standard step, m", worst_against_standard_step(length, held), 0.0,
                         test::absolute(0.01), "gradually varied flow dh/dx = (S0 - Sf) / (1 - Fr^2), Manning-Strickler friction");
        EXPECT_LT(worst_against_standard_step(length, held), 0.01) << "F 36 " << method;
        EXPECT_GT(mean_top(1) - (bed(length) + held), 0.05) << method;  // the surface rose from its level start
    }
}

// F 36 3 on a uniform channel 1 m deep: the surface settles at the
// Manning-Strickler normal depth instead of sawing up and down.
TEST(SteadySurface, UniformChannelUnderTheWeightOfTheWaterStaysUniform)
{
    test::CaseFolder folder;
    ASSERT_EQ(run_channel(200.0, NormalDepth, "K 1 8000 5\nF 36 3\n"), 1);
    ASSERT_TRUE(settled()) << test::log_tail();
    const test::Validation uniform{test::Topic::free_surface, "Wide channel 200 m, q = 1 m2/s, Strickler 35, F 36 3"};
    for (int i = 1; i <= xnumber; ++i)
        for (int j = 1; j <= ynumber; ++j) {
            uniform.record("depth at every node, m", zval[i][j][znumber] - zval[i][j][1], NormalDepth, test::relative(0.01),
                           "Manning-Strickler normal depth");
            EXPECT_NEAR(zval[i][j][znumber] - zval[i][j][1], NormalDepth, 0.01 * NormalDepth) << i << " " << j;
        }
}

// The surface is moved only every 200 iterations, and the flow under the
// level start converges long before the first move: the run goes on until
// the surface has settled, and then stands on the backwater curve.
TEST(SteadySurface, ARunConvergesOnlyWithItsSurface)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    const double length = 1000.0, held = 2.5;
    ASSERT_EQ(run_channel(length, held, "K 1 8000 200\n"), 1);
    ASSERT_TRUE(settled()) << test::log_tail();
    EXPECT_LT(SurfaceMeasure, SurfaceConvergenceCrit);
    EXPECT_GE(Iter, 400);
    const test::Validation backwater{test::Topic::free_surface,
                                     "Backwater over 1 km, q = 1 m2/s, held 2.5 m deep, surface moved every 200 iterations"};
    backwater.record("largest level difference from the standard step, m", worst_against_standard_step(length, held), 0.0, test::absolute(0.01),
                     "gradually varied flow dh/dx = (S0 - Sf) / (1 - Fr^2), Manning-Strickler friction");
    EXPECT_LT(worst_against_standard_step(length, held), 0.01);

    // Stopped at its iteration limit after the first move, the run says why.
    test::CaseFolder short_run;
    ASSERT_EQ(run_channel(length, held, "K 1 300 200\n"), 1);
    EXPECT_FALSE(test::converged());
    EXPECT_NE(test::log_text().find("The flow had converged, its surface not: last level measure "), std::string::npos) << test::log_tail();
}

// A closed basin 100 m x 20 m, 2 m deep; `openings` are its G 7 data sets.
int run_basin(const std::string& data_sets)
{
    std::string grid;
    char line[120];
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 5; ++j) {
            std::snprintf(line, sizeof line, "%d %d %g %g 100\n", i, j, 10.0 * (i - 1), 5.0 * (j - 1));
            grid += line;
        }
    test::write_file("koordina", grid);
    return test::run_case("G 1 11 5 6 1\nW 1 35 0 102.0\n" + data_sets + "F 2 W\n");
}

const std::string ClosedGate = "G 7 0 1 2 5 2 6 0 0 0 0 0 0\n";  // the upstream end, shut

// At rest behind a shut opening: no through-flow sets the scales of the
// residuals, the water's weight does; the basin converges as it stands.
TEST(SteadySurface, BasinAtRestConverges)
{
    for (int method : {0, 3}) {
        test::CaseFolder folder;
        ASSERT_EQ(run_basin(ClosedGate + "K 1 2000 5\nF 36 " + std::to_string(method) + "\n"), 1) << test::log_tail();
        ASSERT_TRUE(settled()) << method << "\n" << test::log_tail();
        EXPECT_NE(test::log_text().find("they are scaled with the speed sqrt(g h) = 4.429447 m/s of the mean depth h = 2.000000 m"),
                  std::string::npos);
        EXPECT_NEAR(NormResidual[1], WaterDensity * Gravity * 2.0 * (2.0 * 20.0), 1e-6 * NormResidual[1]);  // rho g h A
        double fastest = 0.0, lowest = 1e9, highest = -1e9;
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j)
                for (int k = 2; k <= znumber; ++k) fastest = std::max({fastest, std::fabs(xvel[i][j][k]), std::fabs(yvel[i][j][k])});
        for (int i = 1; i <= xnumber; ++i)
            for (int j = 1; j <= ynumber; ++j) {
                lowest = std::min(lowest, zval[i][j][znumber]);
                highest = std::max(highest, zval[i][j][znumber]);
            }
        const test::Validation rest{test::Topic::free_surface, "Closed basin 100 m x 20 m, 2 m deep, at rest, F 36 " + std::to_string(method)};
        rest.record("fastest velocity, m/s", fastest, 0.0, test::absolute(1e-9), "exact solution: water at rest");
        rest.record("lowest surface level, m", lowest, 102.0, test::absolute(1e-9), "exact solution: a level surface");
        rest.record("highest surface level, m", highest, 102.0, test::absolute(1e-9), "exact solution: a level surface");
        EXPECT_LT(fastest, 1e-9) << method;
        EXPECT_NEAR(lowest, 102.0, 1e-9) << method;
        EXPECT_NEAR(highest, 102.0, 1e-9) << method;
    }
}

// Mean depth of the basin over its plan area.
double mean_depth()
{
    double volume = 0.0, area = 0.0;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            volume += m_armap[i][j] * column_depth(i, j);
            area += m_armap[i][j];
        }
    return volume / area;
}

// With the kinematic surface, 2 m3/s for 100 s through an opening at the
// upstream end raise the basin by Q t / A = 0.1 m; through one at the
// downstream end they lower it by as much.
TEST(SteadySurface, BasinFillsAndDrainsThroughItsOpenings)
{
    const std::string transient = "F 33 1 5\nF 36 1\nK 1 100 50000\n";
    for (const auto& [opening, change] : {std::pair{"G 7 0 1 2 5 2 6 0 0 2.0 0 0 0\n", 0.1}, std::pair{"G 7 1 -1 2 5 2 6 0 0 2.0 0 0 0\n", -0.1}}) {
        test::CaseFolder folder;
        ASSERT_EQ(run_basin(opening + transient), 1) << test::log_tail();
        const test::Validation basin{test::Topic::free_surface, std::string("Closed basin 100 m x 20 m, 2 m3/s for 100 s through ") +
                                                                    (change > 0.0 ? "its upstream end" : "its downstream end")};
        basin.record("change of the mean depth, m", mean_depth() - 2.0, change, test::relative(0.001), "volume balance Q t / A");
        EXPECT_NEAR((mean_depth() - 2.0) / change, 1.0, 0.001) << opening;
    }
}

// A trapezoidal river 15 m wide at the bottom whose 1:2 banks rise 2.5 m to
// the edges of the grid, Q = 35 m3/s at Strickler 32 on a slope of 0.4 per
// mille: the Manning-Strickler normal depth of the section is 2.064 m, so
// the bank tops stay dry and the start-up lays them down to shelves of the
// least depth.  The surface settles, and the depth in the middle of the
// reach is the normal depth.  (The level errors of the shelves, whose
// pressure asks for a level under their beds, used to hold the surface
// measure at 2.6e-2 for ever: 40,000 iterations, not converged.)
TEST(SteadySurface, RiverWithDryBankTopsSettlesAtItsNormalDepth)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    const double y[] = {0, 2.5, 5, 7.5, 10, 12.5, 15, 17.5, 20, 22.5, 25};
    const double h[] = {2.5, 1.25, 0, 0, 0, 0, 0, 0, 0, 1.25, 2.5};
    const double slope = 0.0004, normal_depth = 2.064, length = 600.0;
    std::string grid;
    char line[120];
    for (int i = 1; i <= 41; ++i)
        for (int j = 1; j <= 11; ++j) {
            const double x = length * (i - 1) / 40.0;
            std::snprintf(line, sizeof line, "%d %d %g %g %.5f\n", i, j, x, y[j - 1], 100.0 - slope * x + h[j - 1]);
            grid += line;
        }
    test::write_file("koordina", grid);
    std::snprintf(line, sizeof line, "W 1 32 35.0 %.4f\n", 100.0 - slope * length + normal_depth);
    ASSERT_EQ(test::run_case(std::string("G 1 41 11 8 1\nG 3 0 5 12 22 35 55 75 100\n") + line +
                             "W 2 5 1 11 21 31 41\nK 5 0 0 0 1 0 0\nF 15 3\nK 1 6000 5\nF 142 0.0001\nF 2 W\n"),
              1);
    ASSERT_TRUE(test::converged()) << test::log_tail();
    EXPECT_LT(SurfaceMeasure, SurfaceConvergenceCrit);
    EXPECT_NE(test::log_text().find("Surface held at the minimum depth"), std::string::npos);  // the shelves were there
    EXPECT_LT(Iter, 1500);
    const double depth = zval[21][6][znumber] - zval[21][6][1];
    const test::Validation river{test::Topic::free_surface, "Trapezoidal river 600 m, 15 m bottom, 1:2 banks, Q = 35 m3/s, Strickler 32, S = 4e-4"};
    river.record("depth in the middle of the reach, m", depth, normal_depth, test::relative(0.01), "Manning-Strickler normal depth of the section");
    EXPECT_NEAR(depth / normal_depth, 1.0, 0.01) << depth;
}

}  // namespace
}  // namespace zefra
