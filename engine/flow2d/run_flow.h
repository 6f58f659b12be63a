// The flow solver of the run: the depth-averaged columns when F 44 asks for
// them, the 3D water cells otherwise.  Used by run letter W and by the
// transient morphology; reads F 44 and writes what the solvers write.
#pragma once

namespace zefra {

// Run letter W.
void solve_flow();

// One time step of the run's flow at the present Iter.
void solve_flow_step();

}  // namespace zefra
