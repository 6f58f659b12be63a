// The linear solvers of every discretised equation: the flow, each sediment
// size and each water-quality component hand them a view of their equation
// (discrete_equation.h).  Each call only needs to reduce the error; the
// callers iterate.  The ghost layers of the field are boundary values and are
// never changed.
// Reads the coefficients of the view and the link tables of block joints;
// writes the field of the view (and the work vectors pt, qt).
#pragma once

#include "engine/flow3d/discrete_equation.h"
#include "engine/grid/ranks.h"
#include "engine/state/field_array.h"

namespace zefra {

// In-line coefficients of one unknown of a tridiagonal system and the rest of
// its equation: diag x(m) = low x(m-1) + up x(m+1) + rest.
struct LineCell {
    double low, up, diag, rest;
};

// The Thomas algorithm for the unknowns m = first ... last, with the values
// `before` at first - 1 and `after` at last + 1; cell(m) gives the equation of
// unknown m, pivot(d) may guard an elimination pivot, store(m, x) takes the
// solution (from last down to first).  p and q are work vectors of at least
// last + 1 elements.
template <class Cell, class Pivot, class Store>
void tridiagonal(int first, int last, double before, double after, double* p, double* q, Cell cell, Pivot pivot, Store store)
{
    p[first - 1] = 0.0;
    q[first - 1] = before;
    for (int m = first; m <= last; ++m) {
        const LineCell c = cell(m);
        const double d = pivot(c.diag - c.low * p[m - 1]);
        p[m] = c.up / d;
        q[m] = (c.low * q[m - 1] + c.rest) / d;
    }
    double next = after;
    for (int m = last; m >= first; --m) {
        next = p[m] * next + q[m];
        store(m, next);
    }
}

// `pairs` symmetric Gauss-Seidel iterations: a forward sweep (i, j, k
// ascending, k innermost) and a backward one, each value taken as soon as it
// is new.  In parallel mode (F 206, views that allow threads) the water cells
// are swept in I-slabs, the even slabs at once and then the odd ones, which
// makes the result independent of the threads' timing; block joints and the
// columns sweep serially.
void point_sweeps(const DiscreteEquation& eq, int pairs);

// Whether the flow equations solve `eq` with the point solver (over second
// neighbours, with K 10 'Y', and on the columns) rather than the line solver.
bool uses_point_solver(const DiscreteEquation& eq);

// The planes whose cells the steps of a flow equation before its solve
// (relaxation, central coefficients and their inverses, the pressure
// gradient, the block correction) must cover on this rank.  On MPI ranks,
// where the point and line solvers solve the rank's own planes, read no
// plane beyond the two ghost planes on either side, and leave the whole
// field shared, the rank computes only those planes: what it would compute
// beyond them no one reads.  Everywhere else (one rank, a grid with side
// blocks, the columns): every plane.  For the flow equations, whose solves
// (equation_steps.h) ask the line solver for the rank's own planes.
PlaneRange equation_planes(const DiscreteEquation& eq);

// The directions of the line sweep.
struct LineDirections {
    bool i, j, k;
};

// Tridiagonal solves along every grid line of the chosen directions, in the
// order I, J, K, the other neighbours at their latest values; the vertical
// lines run over the layers of the view between the values below and above
// them.  Cells outside the water of a masked view end a line at 0.  With
// `own_planes_on_ranks` (the flow equations) on MPI ranks every rank solves
// the lines of its own planes (the I lines between the values of its
// neighbours' planes beside them) and exchanges the planes beside its own
// after each direction; at the end every rank holds the whole field.
// Without it every rank solves every line, as one process does (the
// sediment sizes and the components, whose other steps every rank computes
// over the whole grid).
void line_sweeps(const DiscreteEquation& eq, LineDirections directions = {true, true, true}, bool own_planes_on_ranks = false);

// The solvers of the flow equations on the field `f` designates, with the
// coefficients now assembled: GaussIter point iterations (over second
// neighbours when the coefficients hold them), and line sweeps in I, J, K.
void WaterGaussSeidel();
void WaterTDMA();

}  // namespace zefra
