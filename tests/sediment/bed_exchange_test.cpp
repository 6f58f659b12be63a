// The bed cell of the transient morphology against the layers it leaves: the
// fraction each size has after update_layers is the one its concentration
// was set for, under erosion, deposition and erosion through the inactive
// layer; one size sits at the formula's equilibrium; a bare fixed bed gives
// nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/sediment/bed_exchange.h"

namespace zefra {
namespace {

BedColumn two_sizes(double active, double f1, double inactive, double g1)
{
    BedColumn c;
    c.active = active, c.inactive = inactive;
    c.f[1] = f1, c.f[2] = 1.0 - f1;
    c.g[1] = g1, c.g[2] = 1.0 - g1;
    return c;
}

// The bed change of each size (m of bed) when the bed cells hold c.
void changes(const BedCellSize* s, const double* c, double* delta)
{
    for (int l = 1; l <= 2; ++l) delta[l] = s[l].settle - s[l].per_conc * c[l];
}

TEST(BedCell, ConcentrationsMatchTheLayersTheStepLeaves)
{
    // A 1 mm active layer over 0.1 m, the formula's concentrations 0.004
    // (coarse) and 0.02 (fine): the bed cell exchanges far more than the
    // active layer holds within the step.
    struct Case {
        const char* name;
        BedColumn layers;
        double settle1, settle2;
        bool through;  // the step uses up the inactive layer
    };
    const Case cases[] = {
        {"erosion refilled from below", two_sizes(0.001, 0.5, 0.1, 0.5), 0.002, 0.001, false},
        {"deposition of the coarse size", two_sizes(0.001, 0.5, 0.1, 0.5), 0.04, 0.001, false},
        {"erosion through the inactive layer", two_sizes(0.001, 0.3, 0.002, 0.6), 0.0, 0.013, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BedCellSize s[3];
        s[1] = {k.settle1, 1.0, 0.004, 0.0};
        s[2] = {k.settle2, 1.0, 0.02, 0.0};
        double c[3] = {}, delta[3] = {};
        bed_cell_concentrations(k.layers, s, 2, c);
        changes(s, c, delta);
        BedColumn after = k.layers;
        const LayerStep step = update_layers(after, delta, 2, 0.001);
        EXPECT_EQ(step.below_fixed_bed, 0.0);
        EXPECT_EQ(after.inactive == 0.0, k.through);
        EXPECT_GT(after.active, 0.0);
        for (int l = 1; l <= 2; ++l) {
            EXPECT_GE(after.f[l], 0.0);
            EXPECT_LE(after.f[l], 1.0);
            // Held at the equilibrium of the mixture the step leaves.
            EXPECT_NEAR(c[l], after.f[l] * s[l].equilibrium, 1e-12) << "size " << l;
        }
        std::printf("%s: c %.6f %.6f, bed change %.6f %.6f m, fractions after %.4f %.4f\n", k.name, c[1], c[2], delta[1], delta[2],
                    after.f[1], after.f[2]);
    }
}

TEST(BedCell, OneSizeAtEquilibriumAndABareBedGivesNothing)
{
    BedColumn one;
    one.active = 0.001, one.inactive = 0.1, one.f[1] = one.g[1] = 1.0;
    BedCellSize s[2];
    s[1] = {0.003, 2.0, 0.004, 0.0005};
    double c[2] = {};
    bed_cell_concentrations(one, s, 1, c);
    EXPECT_NEAR(c[1], 0.004, 1e-15);
    // No sediment above the fixed bed: the bed cell takes what settles, the
    // bed gives nothing.
    BedColumn bare;
    bare.f[1] = 1.0;
    bed_cell_concentrations(bare, s, 1, c);
    EXPECT_NEAR(s[1].settle - s[1].per_conc * c[1], 0.0, 1e-15);
}

}  // namespace
}  // namespace zefra
