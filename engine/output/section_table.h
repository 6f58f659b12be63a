// The section table `sections.csv`: one row per cross-section (node line i)
// with what engineers check first: where it lies along the middle grid line
// from the inflow, the discharge through it, its water levels (lowest, mean
// and highest node), its deepest water, its hydraulic depth (wetted area
// over the water's width) and mean speed (discharge over that area), the
// Froude number of these, the energy level and the mean bed shear of the
// columns on both sides; in runs with sediment (letter I) also the load of
// each size through it (kg/s) and the mean change of its bed since the
// start-up.  Nodes the start-up lowered to shelves of the least depth are
// dry ground and count in none of the levels and depths.  A steady run
// writes it after every flow computation (letters W and D); a transient run
// appends a block for each time step that `timeo` would get a line.
// Reads the grid, the face fluxes, the bed shear, the concentrations, the
// bed levels and BedAtStart; writes `sections.csv` only.
#pragma once

namespace zefra {

constexpr const char* SectionTableFile = "sections.csv";

// Writes the table afresh (steady runs) or appends the block of the current
// time (`append`, transient runs).
void write_section_table(bool append);

// Starts the table of a transient run: the header line only.
void start_section_table();

}  // namespace zefra
