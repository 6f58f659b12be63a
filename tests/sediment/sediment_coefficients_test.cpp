// The sediment's coefficients are built on the flow without changing it: the
// secondary current of F 158 and the depth-averaged flow of F 44 1 enter the
// sediment's fluxes only, the same on every call.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sediment/sediment_coefficients.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

void still_water()
{
    test::box_grid(5, 6, 4, 2.0, 1.0, 0.5);
    for (Field3* f : {&flow1, &flow2, &flow3}) f->fill(0.0);
    diff.fill(0.0);  // no diffusion: the couplings are the fluxes alone
    OBlok.fill(1);
    fallvelo[1] = 0.01;
}

template <class Field>
std::vector<double> copy(const Field& a)
{
    return {a.data(), a.data() + a.size()};
}

// F 158: 0.1 m/s across every J-face.  Every call gives the same couplings
// and leaves flow2 the flow's (it grew by the current on each call, so that
// the sediment of a transient run was carried ever faster).  Power law: the
// J-face between rows 3 and 4 passes 0.1 m/s times its area to row 4;
// second-order upwind (F 27 1) reads flow2 itself and gets the current lent.
class SecondaryCurrent : public ::testing::TestWithParam<int> {};

TEST_P(SecondaryCurrent, LeavesTheFlowFluxes)
{
    test::CaseFolder folder;
    SedimentScheme = GetParam();
    still_water();
    ASSERT_EQ(second_order_sediment(), SedimentScheme == 1);
    FlagSentripental = 1;
    SentripentalVelo = 0.1;
    const std::vector<double> flow = copy(flow2);
    coeffe_setup();
    const std::vector<double> first = copy(as);
    if (SedimentScheme == 0)
        for (int k = 2; k <= znumber; ++k) {
            EXPECT_NEAR(as[3][4][k], 0.1 * m_ar_y[3][3][k], 1e-15) << "k = " << k;
            EXPECT_EQ(an[3][3][k], 0.0);
        }
    else
        EXPECT_GT(as[3][4][3], 0.1 * m_ar_y[3][3][3]);  // the upwind cell weighs more than 1
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(copy(flow2), flow) << "call " << call;
        EXPECT_EQ(copy(as), first) << "call " << call;
        coeffe_setup();
    }
}

INSTANTIATE_TEST_SUITE_P(SedimentCoefficients, SecondaryCurrent, ::testing::Values(0, 1));

// F 44 1: the cells of a depth-averaged flow carry no water vertically, so the
// vertical couplings are settling alone whatever flow3 holds, and flow3 is
// left as it was (it was cleared).
TEST(SedimentCoefficients, DepthAveragedFlowCarriesNoSedimentUpAndKeepsFlow3)
{
    test::CaseFolder folder;
    still_water();
    coeffe_setup2();
    const std::vector<double> top = copy(at), bottom = copy(ab);
    flow3.fill(5.0);
    const std::vector<double> flow = copy(flow3);
    Flag2Dim = 1;
    coeffe_setup2();
    EXPECT_EQ(copy(flow3), flow);
    EXPECT_EQ(copy(at), top);
    EXPECT_EQ(copy(ab), bottom);
    Flag2Dim = 0;  // and the 3D flow's vertical flux does count
    coeffe_setup2();
    EXPECT_NE(copy(at), top);
}

}  // namespace
}  // namespace zefra
