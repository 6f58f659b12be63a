// Linear solvers of the suspended-sediment equations: the solvers of every
// discretised equation (engine/flow3d) on the equation of one size.  The
// outer iteration of the sediment solver calls one of them once per size and
// iteration; each call only has to reduce the error.
#include "engine/sediment/sediment_solvers.h"

#include "engine/common/status.h"
#include "engine/flow3d/block_correction.h"
#include "engine/flow3d/linear_solvers.h"
#include "engine/sediment/sediment_coefficients.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

// The plane correction and one symmetric sweep of size l.
void gauss_seidel(const DiscreteEquation& eq)
{
    if (MBNo == 0 && !eq.second) block_correct(eq, {Planes::J});
    point_sweeps(eq, 1);
}

}  // namespace

DiscreteEquation size_equation(int l, const Field3& c, Layers layers)
{
    DiscreteEquation eq{};
    eq.phi = c;
    eq.centre = ap[l];
    eq.low_i = ae, eq.high_i = aw, eq.low_j = as, eq.high_j = an, eq.low_k = ab[l], eq.high_k = at[l];
    eq.source = source;
    if (!layers.column() && second_order_sediment()) eq.second = {aee, aww, ass, ann, cabb[l], catt[l]};
    eq.layers = layers;
    eq.water = OBlok;
    eq.negligible = 1e-30;  // m3/s
    eq.flush_below = 1e-100;
    return eq;
}

DiscreteEquation suspended_equation(int l)
{
    return size_equation(l, conc[l], {3, znumber});
}

void block_correct_size(int l)
{
    block_correct(suspended_equation(l), {Planes::J});
}

void gauss_seidel_size(int l)
{
    gauss_seidel(suspended_equation(l));
}

void column_gauss_seidel_size(int l)
{
    gauss_seidel(size_equation(l, conc2D[l], ColumnLayer));
}

void line_solve_size(int l)
{
    set_status(mc_program, " TDMA sediment solver ");
    line_sweeps(suspended_equation(l), {true, false, true});
}

void blockSedim()
{
    if (!conc) return;
    block_correct_size(indexl);
}

void sole_gauseid()
{
    if (!conc) return;
    gauss_seidel_size(indexl);
}

void sole2_gauseid()
{
    if (!conc2D) return;
    column_gauss_seidel_size(indexl);
}

void sole_tdma()
{
    if (!conc) return;
    line_solve_size(indexl);
}

}  // namespace zefra
