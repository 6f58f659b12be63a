// The optional files the flow start-up reads: `bedrough` ("B i j ks" lines,
// the bed roughness of single columns) and `innflow` ("E j k u v w" or
// "D j k u v w k epsilon" lines, the velocities of the inflow cells).  A
// missing file is no error; the log says what was used.
// Reads the files; writes Xks (bedrough) and the inflow ghost cells i = 1 of
// xvel, yvel, zvel, kinen, epsilon (innflow), and the log given.
#pragma once

#include "engine/common/boogie.h"

namespace zefra {

void read_bed_roughness(Boogie& log);
void read_inflow_profile(Boogie& log);

}  // namespace zefra
