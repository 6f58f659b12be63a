// Initial water surface and velocities: the backwater computation along the
// river (open channel) or the closed-conduit variant.
// Reads the grid, W 1 / W 2 and G 6; writes zval (re-levelled columns), the
// geometry, the section profiles (avvelocity, radius, grade), the first
// velocities, diff, kblok, the bed shear and StartupLowering (what the
// minimum depth did to the bed).
#pragma once

namespace zefra {

// The start-up of a run: the initial surface and the first velocity field.
void initial();
// Run letter V: the initial surface again, the velocities as they are (a
// flow computed or read before keeps its field; the start-up set one).
void renew_levels();
void initial_tunnel();

// Whether the bed changes of an earlier run are stored for the start-up
// to lay the bed by (file loggfil.pre).
bool stored_bed_changes();

// Wetted area A (without any guard), perimeter P (every bed segment of the
// section) and hydraulic radius R = A / (P + 1e-10) of cross-section i at
// level h.
struct CrossSection {
    double area;
    double perimeter;
    double radius;
};
CrossSection cross_section(int i, double h);

}  // namespace zefra
