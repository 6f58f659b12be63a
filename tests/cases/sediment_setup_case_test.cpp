// Sediment set-up on a computed flow, through the program entry: a straight
// sand-bed channel 1 km long, 12 m wide, 2 m deep at normal depth (Strickler
// 40, slope 4e-4), run with "F 2 WI".  Letter I must leave van Rijn bed
// concentrations of the bed shear the flow left, Rouse profiles above the bed
// cell, and an inflow profile that carries the given load of each size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/grid/columns.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"
#include "tests/support/case_folder.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

constexpr double Slope = 4e-4;
const double Size[] = {0, 0.0005, 0.0002}, Fall[] = {0, 0.07, 0.025}, Share[] = {0, 0.4, 0.6}, Load[] = {0, 3.0, 5.0};

// Q = 40 A R^(2/3) S^(1/2) with A = 24 m2, R = 1.5 m: 25.159 m3/s for 2 m depth.
std::string channel_control(const std::string& extra)
{
    std::string grid;
    char line[160];
    for (int i = 1; i <= 21; ++i)
        for (int j = 1; j <= 7; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.3f %.3f %.6f\n", i, j, 50.0 * (i - 1), 2.0 * (j - 1), 100.0 - Slope * 50.0 * (i - 1));
            grid += line;
        }
    test::write_file("koordina", grid);
    return "G 1 21 7 8 2\nG 3 0 5 12 22 35 52 74 100\nW 1 40 25.159 101.6\nK 5 0 0 0 1 0 0\n"
           "S 1 0.0005 0.07\nS 2 0.0002 0.025\nN 1 1 0.4\nN 1 2 0.6\nB 1 1 21 1 7\nI 1 3.0\nI 2 5.0\n" +
           extra;
}

constexpr auto run = &test::run_case;

bool logged(const std::string& text)
{
    return test::log_text().find(text) != std::string::npos;
}

// van Rijn's reference concentration at the level a for the bed shear tau:
// 0.015 d T^1.5 / (a D*^0.3), T = tau / tau_c - 1, tau_c = 0.047 (s - 1) rho g d.
double van_rijn(double tau, double d, double a)
{
    const double tau_c = 0.047 * 1.65 * 9810.0 * d;
    const double d_star = d * std::pow(1.65 * 9.81 / 1e-12, 0.3333);
    return 0.015 * d * std::pow(tau / tau_c - 1.0, 1.5) / (a * std::pow(d_star, 0.3));
}

TEST(SedimentSetupCase, BedConcentrationsProfilesAndInflowLoad)
{
    test::CaseFolder folder;
    ASSERT_EQ(run(channel_control("F 2 WI\n")), 1);
    ASSERT_TRUE(logged("Solution converged\n"));
    EXPECT_TRUE(logged("Using van Rijn's method with parameters: 0.015000 1.500000 0.300000\nHave calculated bed sediment concentration\n"));
    EXPECT_TRUE(logged("No conres file: the set-up values stay\nNo fracres file: the set-up values stay\n"
                       "Have not read both conres and fracres files \n"));

    const test::Validation setup{test::Topic::sediment, "Sand channel 1 km x 12 m, 2 m deep, 0.5 mm and 0.2 mm sand, set-up on the computed flow"};
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            const double bed = centre_level(i, j, 2);
            const double a = bed - corner_mean(i, j, [](int p, int q) { return zval[p][q][1]; });  // half the bed cell
            const double H = column_top(i, j) - bed;  // from the bed-cell centre to the surface
            const double tau = bedshear[i][j];
            for (int l = 1; l <= 2; ++l) {
                setup.record("bed concentration of every column", conc[l][i][j][0], van_rijn(tau, Size[l], a), test::relative(1e-9),
                             "van Rijn reference concentration of the bed shear");
                ASSERT_NEAR(conc[l][i][j][0] / van_rijn(tau, Size[l], a), 1.0, 1e-9) << l << " " << i << " " << j;
                const double c_b = conc[l][i][j][0] * Share[l] + 1e-15;
                EXPECT_NEAR(conc[l][i][j][2] / c_b, 1.0, 1e-12);
                const double Z = Fall[l] / (0.4 * std::sqrt(tau / 1000.0));
                for (int k = 3; k <= znumber; ++k) {
                    const double z = centre_level(i, j, k) - bed;
                    const double rouse = c_b * std::pow((H - z) / z * a / (H - a), Z);
                    setup.record("concentration above the bed cell", conc[l][i][j][k], rouse, test::relative(1e-9), "Rouse profile");
                    ASSERT_NEAR(conc[l][i][j][k] / rouse, 1.0, 1e-9) << l << " " << i << " " << j << " " << k;
                }
            }
            for (int k = 2; k <= znumber; ++k) EXPECT_NEAR(conc[0][i][j][k], conc[1][i][j][k] + conc[2][i][j][k], 1e-18);
        }

    // The inflow face carries the given load of each size, kg/s.
    for (int l = 1; l <= 2; ++l) {
        double load = 0.0;
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) load += xvel[1][j][k] * m_ar_x[1][j][k] * conc[l][1][j][k] * 2650.0;
        setup.record("load through the inflow face, kg/s", load, Load[l], test::relative(1e-9), "the load given (I data set)");
        EXPECT_NEAR(load / Load[l], 1.0, 1e-9) << "size " << l;
    }
}

// Every transport formula gives an ordinary concentration on this sand bed.
TEST(SedimentSetupCase, EveryFormulaGivesAnOrdinaryBedConcentration)
{
    ZEFRA_HEAVY_CASE();
    for (char formula : {'E', 'M', 'I', 'A', 'S', 'Y'}) {
        test::CaseFolder folder;
        ASSERT_EQ(run(channel_control(std::string("F 10 ") + formula + "\nF 2 WI\n")), 1);
        for (int l = 1; l <= 2; ++l)
            for (int i = 2; i <= xnumber; ++i)
                for (int j = 2; j <= ynumber; ++j) {
                    ASSERT_GT(conc[l][i][j][0], 0.0) << formula << " " << l << " " << i << " " << j;
                    ASSERT_LT(conc[l][i][j][0], MaxBedConc) << formula << " " << l << " " << i << " " << j;
                }
    }
}

// The sizes may be listed in any order: the same bed listed fine-first gives
// the same D90 (the coarse size here: its class middle lies at 0.8 of the
// mixture), the same Shields start of the bed composition and the same bed
// concentrations.  Listed fine-first, D90 used to be the fine size.
TEST(SedimentSetupCase, TheOrderOfTheSizesDoesNotChangeTheBed)
{
    const std::string fine_first = "S 1 0.0002 0.025\nS 2 0.0005 0.07\nN 1 1 0.6\nN 1 2 0.4\nB 1 1 21 1 7\nI 1 5.0\nI 2 3.0\n";
    for (const char* extra : {"", "F 30 1\n"}) {
        std::vector<double> d90[2], shares[2], bed[2];
        for (int order = 0; order < 2; ++order) {
            test::CaseFolder folder;
            std::string control = channel_control(std::string(extra) + "F 2 WI\n");
            if (order == 1) control.replace(control.find("S 1 "), control.find("I 2 5.0\n") + 8 - control.find("S 1 "), fine_first);
            ASSERT_EQ(run(control), 1) << test::log_tail();
            const int coarse = order == 0 ? 1 : 2;
            for (int i = 2; i <= xnumber; ++i)
                for (int j = 2; j <= ynumber; ++j) {
                    d90[order].push_back(D90a[i][j]);
                    shares[order].push_back(bedgrain[coarse][i][j]);
                    bed[order].push_back(conc[coarse][i][j][0]);
                }
        }
        ASSERT_EQ(d90[0].size(), d90[1].size());
        for (std::size_t n = 0; n < d90[0].size(); ++n) {
            EXPECT_DOUBLE_EQ(d90[1][n], d90[0][n]) << extra << n;
            EXPECT_NEAR(shares[1][n], shares[0][n], 1e-12) << extra << n;
            EXPECT_NEAR(bed[1][n], bed[0][n], 1e-9 * bed[0][n]) << extra << n;
        }
        if (*extra == 0) {
            EXPECT_DOUBLE_EQ(d90[0][0], 0.0005);
        }
    }
}

// A bed that no B data set gives grains holds no sediment: the water then
// leaves all it carries there.  The log and the end-of-run line of the
// executable say so, for the whole bed and for a part of it.
TEST(SedimentSetupCase, BedWithoutGrainsIsReported)
{
    ZEFRA_HEAVY_CASE();
    auto without = [](const std::string& b) {
        std::string control = channel_control("F 2 WIS\n");
        control.replace(control.find("B 1 1 21 1 7\n"), 13, b);
        return control;
    };
    const std::string warning = "Warning: no B data set gives the bed a grain composition: the bed holds no sediment";
    {
        test::CaseFolder folder;
        test::write_file("control", without(""));
        EXPECT_EQ(test::run_executable(), 1);
        EXPECT_NE(test::read_file("zefra.stderr").find("warning: the bed holds no sediment (no B data set gives it grains)"), std::string::npos)
            << test::read_file("zefra.stderr");
        const std::string log = test::log_text();
        EXPECT_NE(log.find(warning), std::string::npos);
        // What comes in stays: all but a thousandth of what is fed.
        double trapped[3] = {}, in[3] = {}, out[3] = {};
        for (int l = 1; l <= 2; ++l) {
            const std::size_t at = log.rfind(" l=" + std::to_string(l) + ": Trapped: ");
            ASSERT_NE(at, std::string::npos);
            ASSERT_EQ(std::sscanf(log.c_str() + at, " l=%*d: Trapped: %lf, Fluxes (I1,I2,J1,J2,K2): %lf, %lf", &trapped[l], &in[l], &out[l]), 3);
            EXPECT_NEAR(in[l], Load[l], 1e-3 * Load[l]);
            EXPECT_NEAR(trapped[l], in[l] - out[l], 1e-4 * in[l]);
            EXPECT_LT(out[l], 1e-3 * in[l]) << "size " << l;
        }
    }
    {
        // Grains on the upstream half only: 10 of the 20 rows of 6 columns.
        test::CaseFolder folder;
        test::write_file("control", without("B 1 1 11 1 7\n"));
        EXPECT_EQ(test::run_executable(), 1);
        EXPECT_NE(test::log_text().find("Warning: 60 of the 120 bed columns are given no grains by a B data set"), std::string::npos);
        EXPECT_NE(test::read_file("zefra.stderr").find("warning: 60 of the 120 bed columns hold no sediment"), std::string::npos);
    }
    {
        test::CaseFolder folder;
        test::write_file("control", channel_control("F 2 WI\n"));
        EXPECT_EQ(test::run_executable(), 1);
        EXPECT_EQ(test::log_text().find("given no grains"), std::string::npos);
        EXPECT_EQ(test::log_text().find(warning), std::string::npos);
    }
}

}  // namespace
}  // namespace zefra
