// Block correction: corrections constant over whole planes of cells that
// speed up the convergence of the point and line solvers (K 5 for the flow,
// always for the suspended sediment).
// Reads the coefficients of the view; writes its field.
#pragma once

#include <initializer_list>

#include "engine/flow3d/discrete_equation.h"
#include "engine/grid/ranks.h"

namespace zefra {

// The families of planes: constant i, constant j, constant k.
enum class Planes { I, J, K };

// For each family in the order given, one correction per plane such that the
// summed equation of every plane holds, the planes coupled in a tridiagonal
// system; held cells neither count nor change.  The column layer has no K
// planes.  The corrections go to the cells of `cells` (a rank whose sweeps
// follow, and share the whole field, corrects only the planes they read).
void block_correct(const DiscreteEquation& eq, std::initializer_list<Planes> families, PlaneRange cells = all_planes());

// The I-plane correction on NoProcessesSolver groups of rows at once, each
// group with corrections of its own.
void block_correct_rows(const DiscreteEquation& eq);

// The plane families of flow equation `equation` by its K 5 mode: K, J, I
// planes for first-order coefficients on a single block (mode 6 leaves out
// the K planes, mode 7 the K and J planes); I, J, K planes over second
// neighbours or block joints.  None for epsilon (6), whose plane sums are
// left out.
void block_correct_flow(const DiscreteEquation& eq, int equation, PlaneRange cells = all_planes());

// The same for the field `f` designates and the current Equation.
void BlockCorrection();
void BlockCorrectionOpenMP();

}  // namespace zefra
