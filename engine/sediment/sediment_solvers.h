// Linear solvers of the suspended-sediment equations, one grain size at a
// time, acting on conc[l] (or the columns' conc2D[l]) in place.  The bed cell
// (k = 2) is never solved: it is the lower boundary value of each column.
// Reads ap, at, ab of the size, the shared ae ... an and source, OBlok, the
// second-order couplings (F 27 1) and the link tables; writes conc[l] or
// conc2D[l] (and the work vectors pt, qt).
#pragma once

#include "engine/flow3d/discrete_equation.h"

namespace zefra {

// The equation of size l on the given field and layers: central and vertical
// coefficients of the size, the horizontal ones shared by every size, cells
// that are not water held at 0, the second neighbours of F 27 1 on the cells.
DiscreteEquation size_equation(int l, const Field3& c, Layers layers);

// The equation of size l on the suspended cells above the bed cell (k >= 3).
DiscreteEquation suspended_equation(int l);

// The plane correction of the planes of constant j and one symmetric
// Gauss-Seidel pass over the suspended cells of size l; the plane sums hold
// the first neighbours only, so there is none under the second-order scheme,
// nor on multi-block grids, whose joints couple planes out of order.
void gauss_seidel_size(int l);

// The plane correction alone.
void block_correct_size(int l);

// Tridiagonal solves along every streamwise line, then along every vertical
// above the bed cell; cells that are not water are set to 0 first.
void line_solve_size(int l);

// The depth-averaged twin of gauss_seidel_size: the plane correction and one
// symmetric pass over the columns of conc2D[l] (index 0).
void column_gauss_seidel_size(int l);

// The same for the size `indexl`.
void sole_gauseid();
void blockSedim();
void sole_tdma();
void sole2_gauseid();

}  // namespace zefra
