// The file `forcelog`: the pressure forces on the out-blocks (G 13 boxes).
// Written by the flow solvers once at the end of a steady run and, in a
// transient free-surface run, at the F 53 interval.
// Reads Pres, the face areas and normals and the out-block table; writes
// `forcelog` (appended; a file that cannot be opened ends the run with -3).
#pragma once

#include "engine/grid/layers.h"

namespace zefra {

// Appends "Forces on block n : Fx, Fy N in x and y direction" for every
// out-block: the pressure of the cells just outside each face of the box,
// times the face area and normal, over the given layers (the water cells, or
// the columns of the depth-averaged solver, where a box that fills a column
// presses with the whole column face).
void write_forces(Layers layers);

}  // namespace zefra
