// Suspended sediment through the program entry ("F 2 WIS"): a uniform sand
// channel fed at its equilibrium load, an ideal settling basin with the mass
// balance of every size, the same balance on two blocks; the concentrations
// in the plot files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine/driver/entry.h"
#include "engine/grid/columns.h"
#include "engine/sediment/size_equation.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"
#include "tests/support/case_folder.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

int run(const std::string& control)
{
    test::write_file("control", control);
    char name[] = "zefra";
    char* argv[] = {name, nullptr};
    return run_zefra(1, argv);
}

// The number after the last occurrence of `label` in the log.
double last_logged(const std::string& label)
{
    const std::string log = test::log_text();
    const size_t at = log.rfind(label);
    return at == std::string::npos ? -1.0 : std::stod(log.substr(at + label.size()));
}

// A straight channel 1 km long, 12 m wide, no side walls (K 2 1 1: every
// column alike), slope 4e-4, 25.159 m3/s at the normal depth of the start-up
// (1.79 m), sand of 0.5 mm (w = 0.07 m/s) and 0.1 mm (0.008 m/s) in the bed.
std::string channel(const std::string& extra)
{
    std::string grid;
    char line[160];
    for (int i = 1; i <= 21; ++i)
        for (int j = 1; j <= 7; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.3f %.3f %.6f\n", i, j, 50.0 * (i - 1), 2.0 * (j - 1), 100.0 - 4e-4 * 50.0 * (i - 1));
            grid += line;
        }
    test::write_file("koordina", grid);
    return "G 1 21 7 11 2\nG 3 0 3 7 12 18 26 36 48 62 80 100\nW 1 40 25.159 101.4\nW 2 5 1 6 11 16 21\nK 2 1 1\nK 5 0 0 0 1 0 0\n"
           "S 1 0.0005 0.07\nS 2 0.0001 0.008\nN 1 1 0.4\nN 1 2 0.6\nB 1 1 21 1 7\nF 4 0.5 3000 1e-9\n" +
           extra;
}

// Rouse through the bed-cell value c_a at the bed-cell centre a:
//   c(z) = c_a ((h - z) / z  a / (h - a))^Z,  Z = w / (kappa u*), u* from the bed shear.
double rouse(int l, int i, int j, int k)
{
    const double h = column_depth(i, j), a = centre_height(i, j, 2), z = centre_height(i, j, k);
    const double Z = fallvelo[l] / (0.4 * std::sqrt(bedshear[i][j] / 1000.0));
    return conc[l][i][j][2] * std::pow((h - z) / z * a / (h - a), Z);
}

TEST(SuspendedSedimentCase, UniformChannelAtEquilibriumLoadFollowsRouse)
{
    ZEFRA_HEAVY_CASE();
    // Fed far below capacity, the channel leaves with the load it carries at
    // equilibrium; that load is near the Rouse load of its outflow section.
    // Fed at that load it neither gains nor loses, and the fine size follows
    // Rouse over the lower half of the depth.  Both with the power-law
    // scheme and with the second-order upwind one (F 27 1).
    for (const std::string scheme : {"", "F 27 1\n"}) {
        SCOPED_TRACE(scheme.empty() ? "power law" : "second-order upwind");
        const test::Validation sand{test::Topic::sediment, std::string("Sand channel 1 km x 12 m, 1.79 m deep, 0.5 mm and 0.1 mm sand, ") +
                                                               (scheme.empty() ? "power-law scheme" : "second-order upwind")};
        double capacity[3];
        {
            test::CaseFolder folder;
            ASSERT_EQ(run(channel("I 1 0.1\nI 2 0.1\n" + scheme + "F 2 WIS\n")), 1);
            ASSERT_LT(last_logged("Trap efficiency after "), 2999) << "no convergence";
            // The sediment sees the eddy viscosity of the computed flow.
            for (int k = 2; k <= znumber; ++k)
                EXPECT_NEAR(diff[10][4][k], 1e-6 + 0.09 * kinen[10][4][k] * kinen[10][4][k] / epsilon[10][4][k], 1e-12);
            for (int l = 1; l <= 2; ++l) {
                capacity[l] = outflow[l];
                double q = 0.0;
                for (int j = 2; j <= ynumber; ++j)
                    for (int k = 2; k <= znumber; ++k) q += flow1[xnumber][j][k] * rouse(l, xnumber, j, k) * 2.65;
                std::printf("%s size %d: load %.4f kg/s, Rouse %.4f kg/s\n", scheme.empty() ? "power law" : "SOU", l, capacity[l], q);
                sand.record("equilibrium load at the outflow, kg/s", capacity[l], q, test::relative(0.1), "Rouse profile over the computed flow");
                EXPECT_NEAR(capacity[l] / q, 1.0, 0.1);
            }
        }
        test::CaseFolder folder;
        char feed[200];
        std::snprintf(feed, sizeof feed, "I 1 %.9g\nI 2 %.9g\n%sF 2 WIS\n", capacity[1], capacity[2], scheme.c_str());
        ASSERT_EQ(run(channel(feed)), 1);
        EXPECT_EQ(test::log_text().find("Second-order scheme of F 27 not available"), std::string::npos);
        for (int l = 1; l <= 2; ++l) EXPECT_LT(std::fabs(trapped[l]), 1.0);
        // The fine size over the lower half of the depth, three sections down the channel.
        double worst = 0.0;
        for (int i : {8, 14, 20})
            for (int k = 3; centre_height(i, 4, k) < 0.5 * column_depth(i, 4); ++k) {
                worst = std::max(worst, std::fabs(conc[2][i][4][k] / rouse(2, i, 4, k) - 1.0));
                sand.record("fine sand concentration, lower half of the depth", conc[2][i][4][k], rouse(2, i, 4, k), test::relative(0.15),
                            "Rouse profile c_a ((h - z) / z a / (h - a))^(w / (kappa u*))");
                EXPECT_NEAR(conc[2][i][4][k] / rouse(2, i, 4, k), 1.0, 0.15) << "i " << i << " k " << k;
            }
        std::printf("%s: fine size within %.3f of Rouse\n", scheme.empty() ? "power law" : "SOU", worst);

        // The plan file's CONC_bed shows the totals of the bed cells.
        EXPECT_DOUBLE_EQ(conc[0][10][4][2], conc[1][10][4][2] + conc[2][10][4][2]);
        EXPECT_GT(conc[0][10][4][2], 0.01);
    }
}

// An ideal settling basin: 40 m long, 4 m wide, 2 m deep, 0.4 m3/s over a
// horizontal bed of immobile gravel, the same concentration over the whole
// inflow section, no horizontal sediment diffusion (F 7 A) and a fiftieth of
// the vertical (F 199).  Camp and Hazen: a size with fall velocity w is
// trapped to the share w A / Q = w L / (U h) (A the plan area), all of it
// when that exceeds 1, whatever the velocity profile.
constexpr double Hazen[] = {0, 0, 0.01, 0.1, 0.3, 0.6, 3.0};

std::string basin()
{
    std::string grid;
    char line[200];
    for (int i = 1; i <= 41; ++i)
        for (int j = 1; j <= 5; ++j) {
            std::snprintf(line, sizeof line, "%d %d %d %d 100.0\n", i, j, i - 1, j - 1);
            grid += line;
        }
    test::write_file("koordina", grid);
    std::string control = "G 1 41 5 21 6\nG 3";
    for (int k = 0; k <= 20; ++k) {
        std::snprintf(line, sizeof line, " %d", 5 * k);
        control += line;
    }
    control += "\nW 1 40 0.4 102.0\nW 2 3 1 21 41\nK 5 0 0 0 1 0 0\nF 7 A\nF 199 1 50 50 50 50 50\nF 4 0.5 3000 1e-9\n"
               "N 1 1 1.0\nB 1 1 41 1 5\nS 1 0.05 1.0\nG 21 1 1 2 5 2 21\nG 21 1 41 2 5 2 21\nF 48 10\nG 24 1 c 1 4\nF 2 WISM\n";
    for (int l = 2; l <= 6; ++l) {
        // 1e-4 over the inflow section: 0.106 kg/s
        std::snprintf(line, sizeof line, "S %d 0.0001 %g\nG 20 1 1 2 5 2 21 %d 1e-4\nI %d 0.106\n", l, Hazen[l] * 0.4 / 160.0, l, l);
        control += line;
    }
    return control;
}

TEST(SuspendedSedimentCase, SettlingBasinTrapsLikeTheIdealBasin)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    ASSERT_EQ(run(basin()), 1);
    const test::Validation basin{test::Topic::sediment, "Settling basin 40 m x 4 m, 2 m deep, 0.4 m3/s, five fall velocities"};
    double left = 0.0;
    for (int l = 2; l <= 6; ++l) {
        if (Hazen[l] > 0.05 && Hazen[l] < 1.0) {
            basin.record("trap efficiency of a size, %", trapped[l], 100.0 * Hazen[l], test::relative(0.05), "ideal basin (Camp, Hazen) w A / Q");
            EXPECT_NEAR(trapped[l] / (100.0 * Hazen[l]), 1.0, 0.05);
        }
        if (l > 2) {
            EXPECT_GT(trapped[l], trapped[l - 1]);
        }
        // Mass balance from the fields: what enters, what leaves at the end
        // and what settles through the bed, w A c of every bed cell.
        double in = 0.0, out = 0.0, settled = 0.0;
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) {
                in += flow1[1][j][k] * conc[l][1][j][k] * 2.65;
                out += flow1[xnumber][j][k] * conc[l][xnumber][j][k] * 2.65;
            }
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) settled += fallvelo[l] * m_armap[i][j] * conc[l][i][j][2] * 2650.0;
        basin.record("inflow less outflow less settling over the inflow", (in - out - settled) / in, 0.0, test::absolute(1e-6), "sediment mass balance");
        EXPECT_LT(std::fabs(in - out - settled), 1e-6 * in) << "size " << l;
        left += out;
    }
    // The plots show the bed cell at the bed face and the last row at the outflow end.
    EXPECT_EQ(conc[3][20][3][1], conc[3][20][3][2]);
    EXPECT_EQ(conc[3][xnumber + 1][3][10], conc[3][xnumber][3][10]);
    EXPECT_LT(trapped[2], 2.0);
    EXPECT_GT(trapped[6], 99.9);
    // The sections at both ends carry what enters and what leaves.
    EXPECT_NEAR(last_logged("Flux 1 = "), 5 * 0.106, 1e-6);
    EXPECT_NEAR(last_logged("Flux 2 = "), left, 1e-6);

    // The 3D plot file shows the concentration of size 4.
    const std::string vtk = test::read_file("ParaView3.vtk");
    const std::string title = "SCALARS Sediment_conc_lev_1_size_4 float\nLOOKUP_TABLE default\n";
    const size_t at = vtk.find(title);
    ASSERT_NE(at, std::string::npos);
    std::istringstream values(vtk.substr(at + title.size()));
    for (int k = 1; k <= znumber + 1; ++k)
        for (int j = 1; j <= ynumber + 1; ++j)
            for (int i = 1; i <= xnumber + 1; ++i) {
                double v;
                values >> v;
                // the boundary cell along i, the nearest inner cell across and over the depth
                const double c = conc[4][i][std::clamp(j, 2, ynumber)][std::clamp(k, 2, znumber)];
                ASSERT_NEAR(v, std::fabs(c) < 1e-14 ? 0.0 : c, 1e-5 * c) << i << " " << j << " " << k;
            }
}

// The same balance on two blocks: a channel 150 m long and 10 m wide over
// immobile gravel, with a branch leaving its south bank (W 3 1 16 6); of
// 10 m3/s, 6 leave through the channel's end (its joint line, G 7 side 11)
// and 4 through the end of the branch.  Under both schemes.
TEST(SuspendedSedimentCase, MassBalanceOnTwoBlocks)
{
    ZEFRA_HEAVY_CASE();
    for (const std::string scheme : {"", "F 27 1\n"}) {
        SCOPED_TRACE(scheme.empty() ? "power law" : "second-order upwind");
        test::CaseFolder folder;
        std::string grid;
        char line[160];
        for (int i = 1; i <= 22; ++i)
            for (int j = 1; j <= 6; ++j) {
                const bool branch = i > 16;
                const double x = branch ? 10.0 * (j + 3) : 10.0 * (i - 1), y = branch ? -10.0 * (i - 16) : 2.0 * (j - 1);
                std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.6f\n", i, j, x, y, 100.0 - 0.0005 * (x - y));
                grid += line;
            }
        test::write_file("koordina", grid);
        ASSERT_EQ(run("G 1 22 6 6 3\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nW 3 1 16 6\nK 5 0 0 0 1 0 0\n"
                      "G 7 0 1 2 6 2 6 0 0 10.0 0 0 0\nG 7 1 11 2 6 2 6 0 1 6.0 0 0 0\nG 7 1 -1 2 6 2 6 0 1 4.0 0 0 0\n"
                      "N 1 1 1.0\nB 1 1 22 1 6\nS 1 0.05 1.0\nS 2 0.0001 0.005\nS 3 0.0002 0.02\nG 20 1 1 2 6 2 6 2 1e-4\n"
                      "G 20 1 1 2 6 2 6 3 1e-4\nI 2 2.65\nI 3 2.65\nF 4 0.5 3000 3e-8\nF 2 WIS\n" + scheme),
                  1);
        // The solver's own balance of the last size, with the deposition
        // taken from the exchange of the bed cells: converged and exact.
        EXPECT_LT(last_logged("Resid: "), 1e-6);
        for (int l = 2; l <= 3; ++l) {
            double in = 0.0, out = 0.0, settled = 0.0;
            for (int j = 2; j <= ynumber; ++j)
                for (int k = 2; k <= znumber; ++k) {
                    in += flow1[1][j][k] * conc[l][1][j][k] * 2.65;
                    out += (flow1[16][j][k] * conc[l][16][j][k] + flow1[xnumber][j][k] * conc[l][xnumber][j][k]) * 2.65;
                }
            for (int i = 2; i <= xnumber; ++i)
                for (int j = 2; j <= ynumber; ++j) settled += fallvelo[l] * m_armap[i][j] * conc[l][i][j][2] * 2650.0;
            double lowest = 0.0;
            for (int i = 2; i <= xnumber; ++i)
                for (int j = 2; j <= ynumber; ++j)
                    for (int k = 3; k <= znumber; ++k) lowest = std::min(lowest, conc[l][i][j][k]);
            // What the bed cells held at nothing would have received (< 0).
            double clipped = 0.0;
            for (int i = 2; i <= xnumber; ++i)
                for (int j = 2; j <= ynumber; ++j)
                    if (conc[l][i][j][2] == 0.0) clipped += (horizontal_terms(conc[l], i, j, 2) + at[l][i][j][2] * conc[l][i][j][3]) * 2650.0;
            std::printf("%s size %d: in - out - w A c_bed = %.1e of the inflow, clipped at the bed %.1e, lowest concentration %.1e\n",
                        scheme.empty() ? "power law" : "SOU", l, (in - out - settled) / in, clipped / in, lowest);
            EXPECT_GT(settled, 0.2 * in);
            // The second-order scheme undershoots ahead of fronts; the
            // undershoots are kept in the water, where the balance needs them,
            // but a bed cell holds no less than nothing: what settles through
            // the bed face then exceeds the bed cells' exchange by exactly the
            // part clipped there (some 0.1 % of the load here, none under the
            // power law).
            const test::Validation blocks{test::Topic::sediment, std::string("Channel with a branch on two blocks, 10 m3/s, two fine sands, ") +
                                                                     (scheme.empty() ? "power-law scheme" : "second-order upwind")};
            blocks.record("inflow less outflow less settling over the inflow", (in - out - settled - clipped) / in, 0.0, test::absolute(1e-6),
                          "sediment mass balance");
            EXPECT_LT(std::fabs(in - out - settled - clipped), 1e-6 * in) << "size " << l;
            EXPECT_LT(std::fabs(clipped), 2e-3 * in);
            EXPECT_GT(lowest, -0.01 * 1e-4);
            if (scheme.empty()) {
                EXPECT_EQ(lowest, 0.0);
            }
        }
    }
}

}  // namespace
}  // namespace zefra
