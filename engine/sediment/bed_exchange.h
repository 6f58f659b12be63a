// The bed cell of the transient morphology (F 37 1): what the bed gives or
// takes of every size within a step, with the active layer as it stands at
// the end of that step.  Called by the transient driver after each pass of
// the size equations.
// Reads conc, conc_old, the coefficients of the size equations, the
// geometry, bedgrain, BedGrainOriginal, OBlok, TimeStep, ConvCoef, maxgrain,
// gsize; writes conc[l][i][j][1 ... 2] of the water columns.
#pragma once

#include "engine/sediment/morphology_fractions.h"

namespace zefra {

// One size at the bed cell of a column, over one step, in m of bed (grain
// volume over the column's plan area and the packing ConvCoef):
//   the bed gains  settle - per_conc c  when the bed cell holds c;
//   equilibrium    the bed concentration of the transport formula, which a
//                  bed of this size alone would hold (c_eq = f c_bed);
//   floor          the concentration of the bed cell when the bed only takes
//                  what settles.
struct BedCellSize {
    double settle = 0.0, per_conc = 0.0, equilibrium = 0.0, floor = 0.0;
};

// The bed cell concentrations c[1 ... sizes] of one column: each size at the
// formula's equilibrium with the fraction the active layer has after the
// step's exchange (never below `floor`, and no more picked up than the
// column holds of the size), the layers changed as update_layers changes
// them.  The step's total bed change is the root of the column's balance,
// found by bracketed iteration; the fractions then stay in [0, 1] for every
// step length, and the mixture cannot swing from step to step as it does
// when the equilibrium follows the fractions at the start of a long step.
void bed_cell_concentrations(const BedColumn& layers, const BedCellSize* size, int sizes, double* c);

// The bed cells of every water column for all sizes, from the present
// concentrations of their neighbours and of the step's start.
void set_bed_cells();

}  // namespace zefra
