// Writing the result file `result`: the whole flow field as text, which
// letter R reads back (input/result_file).  Called by the output dispatcher
// (sprintflow) for F 48 0 and 5.
// Reads the velocities, k, epsilon, gama, face fluxes, pressure, residuals
// and the water-quality components; writes `result` and mc_message.
#pragma once

namespace zefra {

// Writes `result` from the flow fields; status -3 when it cannot be opened.
void write_result_file();

}  // namespace zefra
