// Water-quality components (run letter Q): dissolved substances carried by
// the frozen flow field, diffused by its eddy viscosity and reacting with
// each other through the Q data sets; steady or a sequence of time steps.
// Reads the flow state (starting it when no flow has run), the cell
// geometry, the component settings and tables (F 50, Q, G 17 / G 18), the
// time series and the iteration settings; writes comp, comp_old,
// comp_volume, stime, where the components have got to (ComponentTime,
// ComponentSteps, FlagComponentsComputed), the coefficient arrays, `timeo`,
// compres.new and the log.  A signal (engine/common/interrupt.h) ends the
// run after a whole iteration or time step.
#pragma once

namespace zefra {

void Components();

}  // namespace zefra
