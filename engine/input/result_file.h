// The result file `result`: the whole flow field as text, written by letter M
// (through sprintflow and output/result_file) and read back here by letter R
// (run driver).
// Reads `result`; writes the velocities, k, epsilon, gama, face fluxes,
// pressure, bed shear, the water-quality components (clearing comp_volume:
// the values read belong to the cells as they are) and FlagInitialized.
#pragma once

namespace zefra {

constexpr const char* ResultFileName = "result";

// Reads `result` into the flow fields (letter R); status -3 when it cannot be
// opened, -7 when it holds another grid size.
void readres();

}  // namespace zefra
