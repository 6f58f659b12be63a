// The transient morphology (F 37 1) through the program entry: a bed of
// fine sand and gravel armours under clear water, every size keeps its
// volume over 100 steps of a moving bed, a dredged trench fills as under the
// steady driver, and the driver's messages, files and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/grid/columns.h"
#include "engine/sediment/morphology.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

// A straight channel 150 m long and 6 m wide (5 m by 2 m columns, no side
// walls, five cells over the depth), slope 3e-4, 13.2 m3/s at 2 m depth.
std::string channel(const std::string& extra)
{
    std::string grid;
    char line[120];
    for (int i = 1; i <= 31; ++i)
        for (int j = 1; j <= 4; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.1f %.1f %.6f\n", i, j, 5.0 * (i - 1), 2.0 * (j - 1), 100.0 - 3e-4 * 5.0 * (i - 1));
            grid += line;
        }
    test::write_file("koordina", grid);
    return "G 1 31 4 6 2\nG 3 0 10 25 50 75 100\nW 1 40 13.2 101.955\nW 2 4 1 11 21 31\nK 2 1 1\nK 5 0 0 0 1 0 0\n" + extra;
}

// The steady flow of the channel in `result`.
void steady_flow(const std::string& sediment)
{
    ASSERT_EQ(test::run_case(channel(sediment + "F 211 1e-6\nF 2 WM\n")), 1) << test::log_tail();
}

// Steps of the transient morphology after as many steps of the flow alone
// (letters W I S), over 0.3 m of sediment.
std::string transient(int steps, double dt, int sweeps)
{
    char text[200];
    std::snprintf(text, sizeof text, "F 37 1\nF 33 %g 1\nK 1 %d 1\nF 4 0.5 %d 1e-9\nF 41 0.3\nF 2 RWIS\n", dt, steps, sweeps);
    return text;
}

// 40 % fine sand of 0.2 mm that the flow carries and 60 % gravel of 20 mm
// that it cannot move.
const std::string sand_and_gravel = "S 1 0.0002 0.025\nS 2 0.02 0.5\nN 1 1 0.4\nN 1 2 0.6\nB 1 1 31 1 4\nI 1 0.0\nI 2 0.0\n";

// The flow of each step in 3D, or depth-averaged (F 44 1) and spread over the
// cells for the sediment; the active layer one gravel diameter thick, or
// 50 mm (F 106), which takes 2.5 times the sand and more steps.
struct ArmourCase {
    const char* data_sets;
    double active;
    int steps;
};

class Armouring : public ::testing::TestWithParam<ArmourCase> {};

TEST_P(Armouring, ClearWaterArmoursABedOfSandAndGravel)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    steady_flow(sand_and_gravel);
    ASSERT_EQ(test::run_case(channel(sand_and_gravel + GetParam().data_sets + transient(GetParam().steps, 60.0, 20))), 1) << test::log_tail();
    // The active layer of thickness t loses its sand and takes sand and
    // gravel from below until it holds gravel alone: the bed sinks by
    // t p / (1 - p) with the sand fraction p = 0.4.
    const double t = GetParam().active, p = 0.4, sunk = t * p / (1.0 - p);
    char what[160];
    std::snprintf(what, sizeof what, "Clear water over 40 %% fine sand and 60 %% gravel, 150 m x 6 m, active layer %g m, %s", t,
                  *GetParam().data_sets == 0 ? "3D flow" : "depth-averaged flow (F 44 1)");
    const test::Validation armour{test::Topic::morphology, what};
    double eroded = 0.0, worst = 0.0, mean = 0.0, area = 0.0;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            EXPECT_NEAR(bedgrain[0][i][j], t, 1e-12);
            EXPECT_GT(bedgrain[2][i][j], 0.999) << i << " " << j;
            EXPECT_LE(bedgrain[2][i][j], 1.0) << i << " " << j;
            const double lowering = -corner_mean(i, j, [](int a, int b) { return zval[a][b][0] - Surfaces[0][a][b]; });
            armour.record("lowering of every column, m", lowering, sunk, test::relative(0.02),
                          "armouring: the active layer t loses its sand share p, t p / (1 - p)");
            worst = std::max(worst, std::fabs(lowering / sunk - 1.0));
            eroded += lowering * m_armap[i][j] * ConvCoef;
            mean += lowering * m_armap[i][j];
            area += m_armap[i][j];
        }
    EXPECT_LT(worst, 0.02);
    // The eroded sand leaves through the outflow (with what was suspended at
    // the start); the gravel stays.
    const SizeVolumes sand = transient_volumes(1), gravel = transient_volumes(2);
    armour.record("sand that left the reach, m3", sand.outflow + sand.suspended, eroded, test::relative(0.02),
                  "sediment volume balance: the volume the bed lost");
    EXPECT_NEAR((sand.outflow + sand.suspended) / eroded, 1.0, 0.02);
    EXPECT_NEAR(sand.outflow + sand.suspended, -(sand.active + sand.inactive), 1e-6 * sand.outflow);
    EXPECT_EQ(gravel.outflow, 0.0);
    EXPECT_NEAR(gravel.active + gravel.inactive, 0.0, 1e-9);
    char line[80];
    std::snprintf(line, sizeof line, "Active layer: %g m thick", t);
    EXPECT_NE(test::log_text().find(line), std::string::npos);
    std::printf("armouring: bed sunk %.6f m (expected %.6f, worst column %.2f %%), sand out %.4f m3, eroded %.4f m3\n", mean / area, sunk,
                100.0 * worst, sand.outflow + sand.suspended, eroded);
}

std::string armour_case_name(const ::testing::TestParamInfo<ArmourCase>& info)
{
    const char* const names[] = {"Cells", "Columns", "ActiveLayerOfF106"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(TransientMorphologyCase, Armouring,
                         ::testing::Values(ArmourCase{"", 0.02, 100}, ArmourCase{"F 44 1\n", 0.02, 100}, ArmourCase{"F 106 0.05\n", 0.05, 250}),
                         armour_case_name);

// Two sands that the flow moves, 1 mm and 0.3 mm half and half, under clear
// water for 6000 s over 1 m of sediment, in steps of 240, 60 and 15 s: the
// fine sand leaves the surface first and the active layer (1 mm) coarsens
// within a few seconds, far faster than any of the steps.  The eroded volume
// and every column's surface mixture agree within 3 % between a step and a
// quarter of it, and the mixture stays smooth from column to column.
TEST(TransientMorphologyCase, ArmouringOfTwoMobileSandsDoesNotDependOnTheStep)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    const std::string sands = "S 1 0.001 0.1\nS 2 0.0003 0.04\nN 1 1 0.5\nN 1 2 0.5\nB 1 1 31 1 4\nI 1 0.0\nI 2 0.0\n";
    steady_flow(sands);
    const std::string flow = test::read_file("result");
    struct Run {
        double eroded = 0.0, coarse[32][5] = {};
    };
    std::vector<Run> runs;
    for (const double dt : {240.0, 60.0, 15.0}) {
        test::write_file("result", flow);
        char text[160];
        std::snprintf(text, sizeof text, "F 37 1\nF 33 %g 1\nK 1 %d 1\nF 4 0.5 20 1e-9\nF 41 1.0\nF 2 RWIS\n", dt, static_cast<int>(6000.0 / dt));
        ASSERT_EQ(test::run_case(channel(sands + text)), 1) << test::log_tail();
        EXPECT_NEAR(stime, 6000.0, 1e-6);
        Run r;
        for (int l = 1; l <= 2; ++l) r.eroded -= transient_volumes(l).active + transient_volumes(l).inactive;
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) {
                r.coarse[i][j] = bedgrain[1][i][j];
                EXPECT_GE(bedgrain[2][i][j], 0.0);
                EXPECT_GE(r.coarse[i][j], 0.6) << dt << " s: " << i << " " << j;  // armoured from 0.5
                EXPECT_LE(r.coarse[i][j], 1.0) << dt << " s: " << i << " " << j;
                if (i > 2) {
                    EXPECT_LT(std::fabs(r.coarse[i][j] - r.coarse[i - 1][j]), 0.02) << dt << " s: " << i << " " << j;
                }
            }
        runs.push_back(r);
    }
    for (std::size_t n = 1; n < runs.size(); ++n) {
        EXPECT_NEAR(runs[n].eroded / runs[n - 1].eroded, 1.0, 0.03);
        double worst = 0.0;
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) worst = std::max(worst, std::fabs(runs[n].coarse[i][j] / runs[n - 1].coarse[i][j] - 1.0));
        EXPECT_LT(worst, 0.03);
        std::printf("armouring of two sands: eroded %.4f m3 in steps of %g s, %.4f m3 in steps of %g s; surface mixtures within %.2f %%\n",
                    runs[n - 1].eroded, 240.0 / (1 << (2 * (n - 1))), runs[n].eroded, 240.0 / (1 << (2 * n)), 100.0 * worst);
    }
    EXPECT_GT(runs.back().eroded, 1.0);
}

// Suspended sediment volume of size l, m3.
double suspended(int l)
{
    double v = 0.0;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) v += conc[l][i][j][k] * 2.0 * m_armap[i][j] * m_dist_z[i][j][k];
    return v;
}

// Before letter S: the suspended sediment above the bed cells, which the
// driver empties to start them from the bed.
double suspended_at_start[3];
void note_suspended(char letter, int)
{
    if (letter != 'S') return;
    for (int l = 1; l <= 2; ++l) {
        suspended_at_start[l] = suspended(l);
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) suspended_at_start[l] -= conc[l][i][j][2] * 2.0 * m_armap[i][j] * m_dist_z[i][j][2];
    }
}

TEST(TransientMorphologyCase, EverySizeKeepsItsVolumeOverAHundredStepsOfAMovingBed)
{
    ZEFRA_HEAVY_CASE();
    // Under the power law and under second-order upwind (F 27 1).
    for (const std::string scheme : {"", "F 27 1\n"}) {
        SCOPED_TRACE(scheme.empty() ? "power law" : "second-order upwind");
        test::CaseFolder folder;
        // Two sands fed far below and above their capacity: the finer one is
        // taken from the bed, the coarser one settles.
        const std::string sands = "S 1 0.0002 0.025\nS 2 0.0006 0.08\nN 1 1 0.5\nN 1 2 0.5\nB 1 1 31 1 4\nI 1 0.5\nI 2 5.0\n" + scheme;
        steady_flow(sands);
        run_letter_observer = note_suspended;
        const int status = test::run_case(channel(sands + transient(100, 30.0, 60)));
        run_letter_observer = nullptr;
        ASSERT_EQ(status, 1) << test::log_tail();
        for (int l = 1; l <= 2; ++l) {
            const SizeVolumes v = transient_volumes(l);
            ASSERT_GT(v.inflow, 0.0);
            const test::Validation sizes{test::Topic::morphology, std::string("Two sands over 100 steps of a moving bed, 150 m x 6 m, ") +
                                                                     (scheme.empty() ? "power-law scheme" : "second-order upwind")};
            sizes.record("volume defect of a size over its inflow", v.defect() / v.inflow, 0.0, test::absolute(1e-6),
                         "sediment volume balance: in, out, suspended, active and inactive layer");
            EXPECT_LT(std::fabs(v.defect()), 1e-6 * v.inflow) << "size " << l;
            // The suspended change is what the fields show.
            EXPECT_NEAR(v.suspended, suspended(l) - suspended_at_start[l], 1e-12 * v.inflow);
            std::printf("size %d: in %.6f out %.6f suspended %.6f active %.6f inactive %.6f m3, defect %.2e of the inflow\n", l, v.inflow,
                        v.outflow, v.suspended, v.active, v.inactive, v.defect() / v.inflow);
        }
        EXPECT_LT(transient_volumes(1).active + transient_volumes(1).inactive, 0.0);  // fine sand taken from the bed
        EXPECT_GT(transient_volumes(2).active + transient_volumes(2).inactive, 0.0);  // coarse sand settled
    }
}

// A channel 300 m long: 13.2 m3/s over 0.3 mm sand, fed with the load it
// carries; `trench` digs a trench 1 m deep between x = 160 and 180 m with
// 1:10 slopes (as the steady morphology's cases).
std::string trench_channel(const std::string& extra, bool trench)
{
    test::write_trench_channel_grid(trench);
    return "G 1 61 4 8 1\nG 3 0 5 12 22 35 50 70 100\nW 1 40 13.2 101.910236\nW 2 7 1 11 21 31 41 51 61\nK 2 1 1\nK 5 0 0 0 1 0 0\n"
           "S 1 0.0003 0.04\nN 1 1 1.0\nB 1 1 61 1 4\nF 41 0.3\nF 151 1 0.2\n" +
           extra;
}

struct Deposit {
    double volume = 0.0, centre = 0.0;
};

// The deposit in the trench and on its slopes (node lines 28 ... 37, x = 135
// ... 180 m) along the middle of the channel: its volume per metre of width
// and its centroid.
Deposit trench_deposit()
{
    Deposit d;
    double moment = 0.0;
    for (int i = 28; i <= 37; ++i) {
        const double rise = std::max(zval[i][2][0] - Surfaces[0][i][2], 0.0);
        d.volume += 5.0 * rise;
        moment += xval[i][2] * rise;
    }
    d.centre = moment / (d.volume / 5.0);
    return d;
}

TEST(TransientMorphologyCase, DredgedTrenchFillsAsUnderTheSteadyDriver)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    ASSERT_EQ(test::run_case(trench_channel("F 4 0.5 3000 1e-9\nI 1 1.0\nF 2 WIS\n", false)), 1);
    char feed[80];
    std::snprintf(feed, sizeof feed, "I 1 %.6f\n", outflow[1]);
    // Steady: eight morphological steps of about 1000 s each.
    ASSERT_EQ(test::run_case(trench_channel(std::string(feed) + "F 4 0.5 3000 1e-9\nF 2 WISB\nF 20 8\n", true)), 1);
    double duration = 0.0;
    {
        std::istringstream log(test::log_text());
        std::string line;
        while (std::getline(log, line))
            if (line.rfind("Time step: ", 0) == 0) duration += std::stod(line.substr(11));
    }
    const Deposit steady = trench_deposit();
    // Transient: steps of 60 s over the same time.
    const int steps = static_cast<int>(std::lround(duration / 60.0));
    ASSERT_EQ(test::run_case(trench_channel(std::string(feed) + "F 4 0.5 60 1e-9\nF 37 1\nF 33 60 1\nK 1 " + std::to_string(steps) +
                                                " 1\nF 2 WIS\n",
                                            true)),
              1)
        << test::log_tail();
    EXPECT_NEAR(stime, 60.0 * steps, 1e-6);
    const Deposit tsc = trench_deposit();
    // The upstream slope and the upstream part of the trench take the sand
    // in both; the deposit agrees within 20 % and lies at the same place.
    EXPECT_GT(steady.volume, 2.0);
    EXPECT_NEAR(tsc.volume / steady.volume, 1.0, 0.2);
    EXPECT_NEAR(tsc.centre, steady.centre, 5.0);
    EXPECT_LT(tsc.centre, 170.0);
    std::printf("trench after %.0f s: steady deposit %.3f m3/m at x = %.1f m, transient (%d steps) %.3f m3/m at x = %.1f m\n", duration,
                steady.volume, steady.centre, steps, tsc.volume, tsc.centre);
}

// The trench channel with two sands over 0.3 m of sediment: 0.3 mm (60 %)
// and 0.2 mm (40 %).
std::string two_sand_trench(const std::string& extra)
{
    test::write_trench_channel_grid(true);
    return "G 1 61 4 8 2\nG 3 0 5 12 22 35 50 70 100\nW 1 40 13.2 101.910236\nW 2 7 1 11 21 31 41 51 61\nK 2 1 1\nK 5 0 0 0 1 0 0\n"
           "S 1 0.0003 0.04\nS 2 0.0002 0.025\nN 1 1 0.6\nN 1 2 0.4\nB 1 1 61 1 4\nF 41 0.3\nF 151 1 0.2\n" +
           extra;
}

// The steepest bed slope between neighbouring nodes along the channel,
// where the higher node still has sediment above the fixed bed (`loose`) or
// anywhere.
double steepest_slope(bool loose = false)
{
    double steepest = 0.0;
    for (int i = 1; i < xnumber; ++i)
        for (int j = 1; j <= ynumber; ++j) {
            const double rise = zval[i + 1][j][0] - zval[i][j][0];
            const int high = rise > 0.0 ? i + 1 : i;
            if (loose && zval[high][j][0] - Surfaces[3][high][j] < 1e-6) continue;
            steepest = std::max(steepest, std::fabs(rise) / std::hypot(xval[i + 1][j] - xval[i][j], yval[i + 1][j] - yval[i][j]));
        }
    return steepest;
}

TEST(TransientMorphologyCase, EverySizeKeepsItsVolumeWhereTheSlopesAvalanche)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    ASSERT_EQ(test::run_case(two_sand_trench("I 1 1.0\nI 2 1.0\nF 211 1e-6\nF 2 WM\n")), 1) << test::log_tail();
    EXPECT_NEAR(steepest_slope(), 0.1, 1e-3);  // the trench's sides
    // Fed well above the capacity of the channel; the sides of the trench,
    // at 1:10, slide down to 1:20 (F 56) as the sand settles and is taken.
    ASSERT_EQ(test::run_case(two_sand_trench("I 1 4.0\nI 2 3.0\nF 56 5 0.05\nF 4 0.5 20 1e-9\nF 37 1\nF 33 60 1\nK 1 50 1\nF 2 RWIS\n")), 1)
        << test::log_tail();
    EXPECT_LT(steepest_slope(true), 0.0501);  // steeper only down to the fixed bed, which keeps the trench's shape
    double layers = 0.0;
    for (int l = 1; l <= 2; ++l) {
        const SizeVolumes v = transient_volumes(l);
        ASSERT_GT(v.inflow, 0.0);
        EXPECT_LT(std::fabs(v.defect()), 1e-4 * v.inflow) << "size " << l;
        layers += v.active + v.inactive;
        std::printf("avalanching, size %d: in %.6f out %.6f suspended %.6f active %.6f inactive %.6f m3, defect %.2e of the inflow\n", l,
                    v.inflow, v.outflow, v.suspended, v.active, v.inactive, v.defect() / v.inflow);
    }
    // The layers hold what the bed shape holds; no node lies below the fixed
    // bed; every column's mixture is one.
    double shape = 0.0, moved = 0.0;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            const double change = corner_mean(i, j, [](int a, int b) { return zval[a][b][0] - Surfaces[0][a][b]; }) * m_armap[i][j];
            shape += change;
            moved += std::fabs(change);
            double sum = 0.0;
            for (int l = 1; l <= 2; ++l) {
                EXPECT_GE(bedgrain[l][i][j], 0.0) << i << " " << j;
                EXPECT_LE(bedgrain[l][i][j], 1.0) << i << " " << j;
                EXPECT_GE(BedGrainOriginal[l][i][j], 0.0) << i << " " << j;
                sum += bedgrain[l][i][j];
            }
            if (bedgrain[0][i][j] > 0.0) {
                EXPECT_NEAR(sum, 1.0, 1e-9) << i << " " << j;
            }
        }
    ASSERT_GT(moved, 1.0);
    EXPECT_NEAR(layers / ConvCoef, shape, 1e-4 * moved);
    for (int i = 1; i <= xnumber; ++i)
        for (int j = 1; j <= ynumber; ++j) EXPECT_GE(zval[i][j][0], Surfaces[3][i][j] - 1e-9) << i << " " << j;
    std::printf("avalanching: bed shape %.6f m3 of bed, layers %.6f, steepest slope %.4f\n", shape, layers / ConvCoef, steepest_slope());
}

// The largest magnitude of a VTK scalar of the file text.
double largest_scalar(const std::string& vtk, const std::string& name)
{
    const std::size_t at = vtk.find("SCALARS " + name + " float\nLOOKUP_TABLE default\n");
    if (at == std::string::npos) return -1.0;
    std::istringstream values(vtk.substr(vtk.find('\n', vtk.find('\n', at) + 1) + 1));
    double v = 0.0, largest = 0.0;
    while (values >> v) largest = std::max(largest, std::fabs(v));
    return largest;
}

// The bed movement of the plot files is that of the whole call, as the log
// lists it ("BedMove(i,j) = ... meters"), not that of the last step.
TEST(TransientMorphologyCase, PlotsShowTheBedMovementOfTheWholeCall)
{
    test::CaseFolder folder;
    steady_flow(sand_and_gravel);
    ASSERT_EQ(test::run_case(channel(sand_and_gravel + "F 48 11\nG 24 1 s 0 0\n" + transient(10, 60.0, 20))), 1) << test::log_tail();
    EXPECT_EQ(test::log_text().find("did not balance"), std::string::npos);  // 20 passes converge each step
    std::istringstream log(test::log_text());
    std::string line;
    double logged = 0.0, last_step = 0.0;
    while (std::getline(log, line)) {
        int i = 0, j = 0;
        double move = 0.0;
        if (std::sscanf(line.c_str(), "BedMove(%d,%d) = %lf meters", &i, &j, &move) == 3) logged = std::max(logged, std::fabs(move));
    }
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) last_step = std::max(last_step, std::fabs(bedlevchange[0][i][j]));
    ASSERT_GT(logged, 5.0 * last_step);
    EXPECT_NEAR(largest_scalar(test::read_file("ParaView2.vtk"), "Bed_movement"), logged, 1e-5 * logged);
    std::printf("bed movement: %.6f m over the call, %.6f m in the last step\n", logged, last_step);
}

TEST(TransientMorphologyCase, MessagesFilesAndSettingsOfTheDriver)
{
    test::CaseFolder folder;
    steady_flow(sand_and_gravel);
    test::write_file("timei", "O 0 2\nz 10 2 0 c 10 3 2 1\n");
    ASSERT_EQ(test::run_case(channel(sand_and_gravel + transient(3, 60.0, 5))), 1) << test::log_tail();
    EXPECT_EQ(iterGlobalMax, 3);  // the flow solver's step count is given back
    // Five passes do not converge the sizes of a step of 60 s: the log and
    // the end line say so.
    EXPECT_NE(test::log_text().find("Warning: the sediment of 3 of 3 time steps did not balance"), std::string::npos);
    EXPECT_NE(test::log_text().find("; warning: the sediment of 3 of 3 time steps did not balance"), std::string::npos);
    EXPECT_NEAR(stime, 180.0, 1e-12);
    const std::string log = test::log_text();
    for (const char* text : {"\n ***** In morphology_tsc **********\n\n", "Volume of geometry: ", "Bed concentration flags: 0 0 0 0 0 0\n",
                             "2 Sedim. continuity: In, Out, Susp, Bedch., Bedmove, ContDef., MoveDef: (qm)\n",
                             "Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect\n", "Time: 180.000000 seconds\n",
                             "Have written conres.t file \n", "Total change in bed levels: "})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    // timeo: the time each step starts at, then, once the print request has
    // begun (after t = 0), the bed level and the sand of a bed cell.
    std::istringstream timeo(test::read_file("timeo"));
    std::string line;
    for (int n = 0; std::getline(timeo, line); ++n) {
        double t = -1.0, z = 0.0, c = -1.0;
        const int values = std::sscanf(line.c_str(), "%lf %lf %lf", &t, &z, &c);
        EXPECT_EQ(values, n == 0 ? 1 : 3) << line;
        EXPECT_NEAR(t, 60.0 * n, 1e-9) << line;
        if (n > 0) {
            EXPECT_NEAR(z, 100.0 - 3e-4 * 45.0, 0.015) << line;  // less what the armouring took
        }
        EXPECT_LT(n, 3);
    }
    // bedfrac.new: i, x, the inactive layer's thickness (0.3 m less the
    // active layer and the sand taken) and fractions along the middle row.
    int i = 0;
    double x = 0.0, thickness = 0.0, f1 = 0.0, f2 = 0.0;
    ASSERT_EQ(std::sscanf(test::read_file("bedfrac.new").c_str(), "%d %lf %lf %lf %lf", &i, &x, &thickness, &f1, &f2), 5);
    EXPECT_EQ(i + x, 2 + 5.0);
    EXPECT_GT(thickness, 0.26);
    EXPECT_LT(thickness, 0.28);
    EXPECT_NEAR(f1 + f2, 1.0, 1e-6);

    // J rows: the time step and the inflow concentration of every size from
    // the series (interpolated in time), here 30 s and a sand inflow rising
    // from 0.0001 to 0.0003 within 100 s.
    test::write_file("timei", "J 0 13.2 13.2 0 0 30 0.0001 0\nJ 100 13.2 13.2 0 0 30 0.0003 0\n");
    ASSERT_EQ(test::run_case(channel(sand_and_gravel + transient(3, 60.0, 5))), 1) << test::log_tail();
    EXPECT_NEAR(stime, 90.0, 1e-12);
    EXPECT_NEAR(conc[1][1][3][3], 0.0001 + 0.0002 * 60.0 / 100.0, 1e-15);  // the last step starts at 60 s
    EXPECT_EQ(conc[2][1][3][3], 0.0);
    std::remove("timei");

    // No time steps: only the end (messages and files).
    std::remove("bedfrac.new");
    ASSERT_EQ(test::run_case(channel(sand_and_gravel + transient(0, 60.0, 5))), 1);
    EXPECT_TRUE(test::file_exists("bedfrac.new"));
    EXPECT_NE(test::log_text().find("Time: 0.000000 seconds\n"), std::string::npos);

    // A bed without grains cannot move, under either driver.
    for (const std::string& run : {transient(3, 60.0, 5), std::string("F 2 RIS\n")}) {
        ASSERT_EQ(test::run_case(channel(sand_and_gravel + "F 26 0\n" + run)), 1);
        EXPECT_TRUE(test::log_ends_with("Error, F 26: the grain share of the bed must be positive for the bed to move, not 0\n")) << test::log_tail();
    }
}

}  // namespace
}  // namespace zefra
