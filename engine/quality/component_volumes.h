// The cells the component concentrations belong to.  Between two letters Q
// the flow solver may move the water surface (and the sediment letters the
// bed), which changes the cell volumes under concentrations that were
// computed for the old cells.  The component driver notes the volumes when a
// Q ends and, when the next one starts, gives every moved cell the
// concentration that keeps what it held: the component mass does not change
// because the grid moved.
// Reads the cell geometry (m_armap, m_dist_z); reads and writes comp and
// comp_volume.
#pragma once

#include "engine/state/fields.h"

namespace zefra {

// Volume of the inner cell (i, j, k), m3, as the geometry gives it now.
inline double cell_water_volume(int i, int j, int k)
{
    return 2.0 * m_armap[i][j] * m_dist_z[i][j][k];
}

// What the rescaling did: the cells whose volume had changed and, when
// there are any, the smallest and largest ratio of old to new volume.
struct MovedCells {
    long count = 0;
    double lowest = 0.0, highest = 0.0;
};

// Scales every component in each inner cell by noted volume / present volume
// (cells with no noted volume, or none now, keep their values).
MovedCells keep_components_in_moved_cells();

// Notes the present volume of every inner cell as the one the concentrations
// belong to.
void note_component_volumes();

}  // namespace zefra
