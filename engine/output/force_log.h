// The file `forcelog`: the pressure forces on the out-blocks (G 13), in x and
// y.  Called by the flow solvers at the F 53 interval of a transient
// free-surface run and once at the end of a steady run.
// Reads Pres, the face areas and directions (m_ar_x, m_ar_y, m_vec_x,
// m_vec_y) and the out-block table; writes `forcelog` only.
#pragma once

#include "engine/grid/layers.h"

namespace zefra {

constexpr const char* ForceLogFile = "forcelog";

// Appends one line "Forces on block n : fx, fy N in x and y direction" per
// out-block: the pressure of the cells just outside each face of the box,
// times the face area and normal, over the given layers (the water cells, or
// the columns of the depth-averaged solver, where a box that fills a column
// presses with the whole column face).  A file that cannot be opened ends
// the run with status -3 (mc_message "cannot open file 'forcelog' ").
void write_forces(Layers layers);

}  // namespace zefra
