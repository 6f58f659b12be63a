// One discretised equation as the linear solvers, the block correction and
// the residual see it.  For cell (i, j, k):
//
//   centre phi = low_i phi(i-1) + high_i phi(i+1) + low_j phi(j-1) + high_j phi(j+1)
//              + low_k phi(k-1) + high_k phi(k+1) [+ second neighbours] + source
//
// The flow equations hand their coefficient arrays (wap, ae, aw, as, an, wab,
// wat) to it, every sediment size its own central and vertical coefficients
// (ap, ab, at of the size) beside the shared horizontal ones, every
// water-quality component those of the flow.  The view says which cells are
// solved (the layers, and for the sediment which cells are water at all) and
// how small a number is nothing in the units of the equation; the field is
// the only thing a solver writes.
// Reads the link tables of block joints; writes nothing.
#pragma once

#include <algorithm>

#include "engine/grid/layers.h"
#include "engine/grid/multiblock.h"
#include "engine/state/field_array.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"

namespace zefra {

// A central coefficient above this holds its cell at a prescribed value
// (out-blocks, held boxes, the top cells of a transient surface): such a cell
// solves no equation, takes no plane correction and has no residual.
constexpr double HeldCellLimit = 1e15;

// The couplings two cells away of the second-order schemes; the vertical pair
// belongs to the equation (each sediment size has its own).
struct SecondNeighbours {
    CField3 low_i, high_i, low_j, high_j, low_k, high_k;
    explicit operator bool() const { return static_cast<bool>(low_i); }
};

struct DiscreteEquation {
    Field3 phi;  // the unknowns, solved in place; its ghost layers are boundary values
    CField3 centre, low_i, high_i, low_j, high_j, low_k, high_k, source;
    CField3 inverse_centre;   // 1 / centre where prepared: the point sweep then multiplies
    SecondNeighbours second;  // empty for first-order coefficients
    Layers layers;            // the cells solved in each column (the column layer has no vertical couplings)
    IField3 water;            // when given, cells outside (0) are held at 0 and cells without
                              // a positive central coefficient keep their value
    double negligible;        // a plane sum of coefficients below this couples nothing
    double flush_below = 0.0; // values of smaller magnitude are stored as 0
    bool threads = false;     // the point sweep may run on the worker threads (F 206)

    bool held(int i, int j, int k) const { return centre[i][j][k] > HeldCellLimit || (water && water[i][j][k] == 0); }
};

// Whether the flow coefficients now assembled couple second neighbours: they
// were filled by the second-order upwind (1) or QUICK (3) routine.  Decided
// by the routine that filled them, not by the K 6 entry of the equation, so
// that coefficients, relaxation, residual and solver always agree.
inline bool second_neighbours_filled()
{
    return (FilledScheme == 1 || FilledScheme == 3) && aee;
}

// The equation of a flow variable (or a water-quality component) with the
// coefficient arrays of the flow solver, on the given layers.  The point
// sweep multiplies by iAp where the point solver is chosen (K 10 'Y'), and
// divides by wap over second neighbours.
DiscreteEquation water_equation(const Field3& phi, Layers layers = water_layers());

// The neighbour terms of cell (i, j, k) with the present field, without the
// source: first neighbours in the order i, j, k, across a block joint the
// partner cell, then the second neighbours (an index beyond the field's ghost
// layers takes the outermost value).
inline double second_neighbour_terms(const DiscreteEquation& eq, int i, int j, int k)
{
    const Field3& phi = eq.phi;
    const int ie = phi.extent(0) - 1, je = phi.extent(1) - 1, ke = phi.extent(2) - 1;
    const SecondNeighbours& s = eq.second;
    return s.low_i[i][j][k] * phi[std::max(i - 2, 0)][j][k] + s.high_i[i][j][k] * phi[std::min(i + 2, ie)][j][k] +
           s.low_j[i][j][k] * phi[i][std::max(j - 2, 0)][k] + s.high_j[i][j][k] * phi[i][std::min(j + 2, je)][k] +
           s.low_k[i][j][k] * phi[i][j][std::max(k - 2, 0)] + s.high_k[i][j][k] * phi[i][j][std::min(k + 2, ke)];
}

// The sum of the neighbour coefficients of cell (i, j, k), second neighbours
// included.
inline double neighbour_sum(const DiscreteEquation& eq, int i, int j, int k)
{
    double s = eq.low_i[i][j][k] + eq.high_i[i][j][k] + eq.high_j[i][j][k] + eq.low_j[i][j][k];
    if (!eq.layers.column()) s = s + eq.high_k[i][j][k] + eq.low_k[i][j][k];
    if (const SecondNeighbours& n = eq.second)
        s += n.low_i[i][j][k] + n.high_i[i][j][k] + n.high_j[i][j][k] + n.low_j[i][j][k] + n.high_k[i][j][k] + n.low_k[i][j][k];
    return s;
}

// Residual of the equation of cell (i, j, k) with the present field:
// source plus neighbours minus the central term.
inline double cell_residual(const DiscreteEquation& eq, int i, int j, int k)
{
    const Field3& phi = eq.phi;
    const double* p = phi.row(i, j);
    JointNeighbours n{phi.row(i - 1, j)[k], phi.row(i, j - 1)[k], phi.row(i, j + 1)[k]};
    if (MBNo > 0) n = neighbours_across_joints(phi, i, j, k);
    double r = eq.source.row(i, j)[k] + eq.low_i.row(i, j)[k] * n.low_i + eq.high_i.row(i, j)[k] * phi.row(i + 1, j)[k] +
               eq.low_j.row(i, j)[k] * n.low_j + eq.high_j.row(i, j)[k] * n.high_j;
    if (!eq.layers.column()) r = r + eq.low_k.row(i, j)[k] * p[k - 1] + eq.high_k.row(i, j)[k] * p[k + 1];
    r = r - eq.centre.row(i, j)[k] * p[k];
    if (eq.second) r += second_neighbour_terms(eq, i, j, k);
    return r;
}

}  // namespace zefra
