#include "engine/startup/bank_overtopping.h"

#include <algorithm>

#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/grid/multiblock.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"

namespace zefra {

namespace {

// Whether the side edge `edge` of node line i joins a side block there.
bool joined(int i, int edge)
{
    if (MBNo <= 0) return false;
    for (int cell = std::max(i, 2); cell <= std::min(i + 1, xnumber); ++cell)
        if (joint_across_edge(cell, edge)) return true;
    return false;
}

}  // namespace

WaterAboveBank highest_water_above_banks()
{
    WaterAboveBank most;
    for (int i = 1; i <= xnumber; ++i) {
        // The banks as the grid file gives them: the start-up lays dry banks
        // down to a shelf under the water, which is no bank top.
        double lowest = Surfaces[0][i][1], level_above = -1e30;
        for (int j = 1; j <= ynumber; ++j) {
            lowest = std::min(lowest, Surfaces[0][i][j]);
            level_above = std::max(level_above, zval[i][j][znumber]);
        }
        const double deepest = level_above - lowest;
        for (int edge : {1, ynumber}) {
            const double bank = Surfaces[0][i][edge], above = zval[i][edge][znumber] - bank;
            if (bank <= lowest + 0.25 * deepest || above <= std::max(0.01, 0.01 * deepest) || joined(i, edge) || above <= most.height) continue;
            most = {above, i, edge};
        }
    }
    return most;
}

void report_water_above_banks()
{
    const WaterAboveBank most = highest_water_above_banks();
    if (most.height <= 0.0) return;
    log_append("Warning: the water stands %.3f m above the bank top at the edge node (%d,%d); the grid's edge holds it there like a wall\n",
               most.height, most.i, most.j);
    account_warning("the water stands %.3f m above the bank top at the edge node (%d,%d), held by the grid's edge like a wall: widen the grid "
                    "or check the discharge",
                    most.height, most.i, most.j);
}

}  // namespace zefra
