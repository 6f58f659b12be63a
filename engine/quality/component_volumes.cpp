// Component mass kept through moves of the grid between two letters Q: a
// cell that held c V0 when the last Q ended holds c V0 / V1 once it has the
// volume V1.  The ghost cells are boundary values, not water, and stay.
// Called by the component driver at the start and the end of a letter Q.
#include "engine/quality/component_volumes.h"

#include <algorithm>

#include "engine/state/state_grid.h"
#include "engine/state/state_quality.h"

namespace zefra {

MovedCells keep_components_in_moved_cells()
{
    MovedCells moved;
    if (!comp_volume) return moved;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) {
                const double before = comp_volume[i][j][k], now = cell_water_volume(i, j, k);
                if (before <= 0.0 || now <= 0.0 || before == now) continue;
                const double ratio = before / now;
                for (int m = 0; m < NoComponents; ++m) comp[m][i][j][k] *= ratio;
                moved.lowest = moved.count == 0 ? ratio : std::min(moved.lowest, ratio);
                moved.highest = moved.count == 0 ? ratio : std::max(moved.highest, ratio);
                ++moved.count;
            }
    return moved;
}

void note_component_volumes()
{
    if (!comp_volume) return;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) comp_volume[i][j][k] = cell_water_volume(i, j, k);
}

}  // namespace zefra
