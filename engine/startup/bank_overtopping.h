// Water above the banks of the grid: where a cross-section rises to a bank
// at its side edge and the water stands above that bank top, the grid's edge
// holds the water like a wall the river does not have (the discharge is too
// large for the grid, or the grid too narrow for the discharge).
// Called by the run driver at the end of a run with an open surface.
// Reads zval, the bed of the grid file (Surfaces[0]) and the block joints;
// writes a log line and a warning of the run account.
#pragma once

namespace zefra {

struct WaterAboveBank {
    double height = 0.0;  // m of water above the bank top at the edge node
    int i = 0, j = 0;     // the node
};

// The edge node with the most water above its bank: a side-edge node whose
// bed in the grid file lies more than a quarter of the section's largest
// depth above the section's lowest bed, with the water more than 1 cm (and
// 1 % of that depth) above it.  height 0 when there is none.
WaterAboveBank highest_water_above_banks();

// Logs and warns in the end line when the water stands above a bank.
void report_water_above_banks();

}  // namespace zefra
