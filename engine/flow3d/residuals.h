// Residual of an assembled equation, before it is solved.
// Reads the coefficients (wap, ae … wat, source), the field and NormResidual;
// writes MaxResidual.
#pragma once

#include "engine/flow3d/discrete_equation.h"

namespace zefra {

// MaxResidual[equation] = the summed absolute residual of the solved cells of
// the equation divided by NormResidual[equation]; reports single large
// residuals (the log is opened only then).  For the pressure correction
// (equation 4) the residual is the mass defect held in the source.  Ends the
// run (status 0) when the scale was never set.
void equation_residual(const DiscreteEquation& eq, int equation);

// The same for the field `f` designates and the current Equation.
void Residual();

// The cell with the largest single residual of `equation` at its last
// assembly (the first cell that is no number, if any), unscaled
// (ResidualPeaks, state_flow.h).
ResidualPeak largest_cell_residual(int equation);

}  // namespace zefra
