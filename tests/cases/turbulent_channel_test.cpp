// Uniform turbulent flow in a long straight rectangular channel, run through
// the program entry and checked against open-channel hydraulics: 1 km long,
// 20 m wide, 2 m deep, Q = 40 m3/s, Strickler M = 35 (ks = (26/M)^6), bed
// slope from the Manning-Strickler formula.  The water surface stays where
// the start-up's backwater computation puts it (normal depth).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/grid/columns.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_run.h"
#include "tests/support/case_folder.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

constexpr double Length = 1000.0, Width = 20.0, Depth = 2.0, Discharge = 40.0, Strickler = 35.0;
constexpr double Area = Width * Depth, Radius = Area / (Width + 2.0 * Depth);

// Manning-Strickler slope of uniform flow: Q = M A R^(2/3) S^(1/2).
double manning_slope(double radius)
{
    const double s = Discharge / (Strickler * Area * std::pow(radius, 2.0 / 3.0));
    return s * s;
}

struct Channel {
    int x, y;       // node lines along and across
    double slope;
    std::string extra;  // data sets added to the control file
};

// Writes koordina and control and runs zefra; the vertical grid is refined
// towards the bed so that several cells lie in the lowest fifth of the depth.
int run_channel(const Channel& c)
{
    std::string grid;
    char line[160];
    for (int i = 1; i <= c.x; ++i)
        for (int j = 1; j <= c.y; ++j) {
            const double along = Length * (i - 1) / (c.x - 1);
            std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f\n", i, j, along, Width * (j - 1) / (c.y - 1), 100.0 - c.slope * along);
            grid += line;
        }
    test::write_file("koordina", grid);
    std::snprintf(line, sizeof line, "G 1 %d %d 12 1\nG 3 0 3 6 10 15 20 30 40 55 70 85 100\nW 1 %g %g %.6f\nF 2 W\n", c.x, c.y, Strickler,
                  Discharge, 100.0 - c.slope * Length + Depth);
    test::write_file("control", line + c.extra);
    char name[] = "zefra";
    char* argv[] = {name, nullptr};
    return run_zefra(1, argv);
}

using test::converged;

const test::Validation Uniform{test::Topic::turbulence, "Uniform channel 1 km x 20 m, 2 m deep, Q = 40 m3/s, Strickler 35, k-epsilon"};

// Mean bed shear stress over the cross-section at node line i.
double mean_bed_shear(int i)
{
    double sum = 0.0;
    for (int j = 2; j <= ynumber; ++j) sum += bedshear[i][j];
    return sum / (ynumber - 1);
}

// Block correction of the pressure keeps these runs to about a hundred
// iterations; one case below runs with the default settings.
const std::string Fast = "K 5 0 0 0 1 0 0\n";
const Channel Fine{21, 21, manning_slope(Radius), Fast};

TEST(TurbulentChannel, UniformFlowFollowsTheRoughWallLogLaw)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    ASSERT_EQ(run_channel(Fine), 1);
    ASSERT_TRUE(converged());
    const double rho_g_r_s = 1000.0 * 9.81 * Radius * manning_slope(Radius);
    const int i = 16;  // 750 m from the inflow
    const int centre = (ynumber + 2) / 2;

    // Velocity over the depth at the centre line, below a fifth of the depth.
    const double u_star = std::sqrt(bedshear[i][centre] / 1000.0);
    const double depth = column_depth(i, centre);
    int checked = 0;
    for (int k = 2; k <= znumber && centre_height(i, centre, k) < 0.2 * depth; ++k, ++checked) {
        const double z = centre_height(i, centre, k);
        const double log_law = std::log(30.0 * z / Xks[i][centre]) / 0.4;
        Uniform.record("u / u* below a fifth of the depth, centre line", xvel[i][centre][k] / u_star, log_law, test::relative(0.10),
                       "rough-wall log law ln(30 z / ks) / kappa");
        EXPECT_NEAR(xvel[i][centre][k] / u_star / log_law, 1.0, 0.10) << "k = " << k;
    }
    EXPECT_GE(checked, 4);

    // Bed shear stress against rho g R S, k at the bed against u*^2 / sqrt(C_mu).
    Uniform.record("mean bed shear, N/m2", mean_bed_shear(i), rho_g_r_s, test::relative(0.15), "rho g R S, S from Manning-Strickler");
    EXPECT_NEAR(mean_bed_shear(i) / rho_g_r_s, 1.0, 0.15);
    double k_bed = 0.0;
    for (int j = 2; j <= ynumber; ++j) k_bed += kinen[i][j][2] / (ynumber - 1);
    Uniform.record("k in the bed cells, m2/s2", k_bed, rho_g_r_s / 1000.0 / std::sqrt(0.09), test::relative(0.15),
                   "equilibrium wall layer u*^2 / sqrt(C_mu)");
    EXPECT_NEAR(k_bed / (rho_g_r_s / 1000.0 / std::sqrt(0.09)), 1.0, 0.15);

    // A symmetric channel gives a symmetric flow.
    for (int j = 2; j < centre; ++j)
        for (int k = 2; k <= znumber; ++k) EXPECT_NEAR(xvel[i][j][k], xvel[i][ynumber + 2 - j][k], 1e-3);
}

// RNG, near-bed damped k-epsilon and k-omega on the same channel.
class OtherModel : public testing::TestWithParam<int> {};

TEST_P(OtherModel, GivesTheSameBedShear)
{
    ZEFRA_HEAVY_CASE();
    const double rho_g_r_s = 1000.0 * 9.81 * Radius * manning_slope(Radius);
    test::CaseFolder folder;
    Channel c = Fine;
    c.extra += "F 24 " + std::to_string(GetParam()) + "\n";
    ASSERT_EQ(run_channel(c), 1);
    EXPECT_TRUE(converged());
    const test::Validation model{test::Topic::turbulence, "Uniform channel 1 km x 20 m, 2 m deep, Q = 40 m3/s, turbulence model F 24 " +
                                                              std::to_string(GetParam())};
    model.record("mean bed shear, N/m2", mean_bed_shear(16), rho_g_r_s, test::relative(0.25), "rho g R S, S from Manning-Strickler");
    EXPECT_NEAR(mean_bed_shear(16) / rho_g_r_s, 1.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(TurbulentChannel, OtherModel, testing::Values(1, 8, 15));

TEST(TurbulentChannel, RougherSideWallSlowsItsSideOfTheSection)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    Channel c = Fine;
    c.extra += "F 195 0.5 0.005\n";  // j = 1 very rough, j = ynumber almost smooth
    ASSERT_EQ(run_channel(c), 1);
    ASSERT_TRUE(converged());
    const int i = 16;
    for (int k = 5; k <= znumber; ++k) {
        EXPECT_LT(xvel[i][2][k], 0.9 * xvel[i][ynumber][k]) << "k = " << k;
        EXPECT_LT(xvel[i][3][k], xvel[i][ynumber - 1][k]) << "k = " << k;
    }
}

TEST(TurbulentChannel, ConvergesWithTheDefaultSettings)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    // Coarser: 100 m along, 2 m across; no block correction.
    ASSERT_EQ(run_channel({11, 11, manning_slope(Radius), ""}), 1);
    EXPECT_TRUE(converged());
    // Every cross-section carries the inflow to the convergence criterion.
    const test::Validation coarse{test::Topic::flow, "Uniform channel 1 km x 20 m on 100 m x 2 m cells, Q = 40 m3/s, default settings"};
    for (int i = 1; i <= xnumber; ++i) {
        double q = 0.0;
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) q += flow1[i][j][k] / 1000.0;
        coarse.record("discharge of every cross-section, m3/s", q, Discharge, test::relative(ConvergenceCriteria), "continuity: the inflow");
        EXPECT_NEAR(q / Discharge, 1.0, ConvergenceCriteria) << "i = " << i;
    }
}

// k and epsilon relaxed at 0.95 in a reach of cells far longer than high
// (25 m x 2.5 m x 6 to 30 cm): solved in turn, the k just solved feeds the
// epsilon sink and source at once and the two swing between two states for
// ever; joined (K 7 J) they converge.  With the momentum at 0.95 as well,
// rising to it over the first 30 iterations, the reach converges in about a
// third of the iterations of the advised 0.8 (73 against 237), to the same
// flow.
TEST(TurbulentChannel, KAndEpsilonJoinedConvergeAtHighRelaxation)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    const Channel thin{41, 9, manning_slope(Radius), Fast + "K 10 N\nK 1 300 50000\n"};
    auto run = [&](const char* settings) {
        Channel c = thin;
        c.extra += settings;
        EXPECT_EQ(run_channel(c), 1);
        return Iter - 1;
    };
    auto speeds = [] {
        std::vector<double> u;
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j)
                for (int k = 2; k <= znumber; ++k) u.push_back(xvel[i][j][k]);
        return u;
    };

    run("K 3 0.8 0.8 0.8 0.2 0.95 0.95\n");
    EXPECT_FALSE(converged()) << "in turn, k and epsilon at 0.95 swing between two states";
    EXPECT_GT(MaxResidual[6], 0.01) << "far from converged after 300 iterations";

    const long advised = run("K 3 0.8 0.8 0.8 0.2 0.8 0.8\n");
    ASSERT_TRUE(converged());
    const std::vector<double> u_advised = speeds();

    const long joined = run("K 3 0.8 0.8 0.8 0.2 0.95 0.95\nK 7 J\n");
    EXPECT_TRUE(converged());
    EXPECT_LE(joined, advised + 5);

    const long fast = run("K 3 0.95 0.95 0.95 0.1 0.95 0.95\nK 7 J 30\n");
    ASSERT_TRUE(converged());
    EXPECT_LT(fast, 0.4 * advised) << "advised " << advised;
    const std::vector<double> u_fast = speeds();
    ASSERT_EQ(u_fast.size(), u_advised.size());
    double most = 0.0;
    for (std::size_t n = 0; n < u_fast.size(); ++n) most = std::max(most, std::fabs(u_fast[n] - u_advised[n]));
    EXPECT_LT(most, 2e-3) << "the same flow, within the convergence criterion";
}

}  // namespace
}  // namespace zefra
