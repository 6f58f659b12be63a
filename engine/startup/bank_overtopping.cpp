#include "engine/startup/bank_overtopping.h"

#include <algorithm>

#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/grid/multiblock.h"
#include "engine/startup/initial_surface.h"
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
    const double shelf = 2.0 * minimum_depth();
    for (int i = 1; i <= xnumber; ++i) {
        double lowest = zval[i][1][1], deepest = 0.0;
        for (int j = 1; j <= ynumber; ++j) {
            lowest = std::min(lowest, zval[i][j][1]);
            deepest = std::max(deepest, zval[i][j][znumber] - zval[i][j][1]);
        }
        for (int edge : {1, ynumber}) {
            const double bed = zval[i][edge][1], depth = zval[i][edge][znumber] - bed;
            const bool bank = bed > lowest + 0.25 * deepest;
            if (!bank || depth <= shelf || joined(i, edge) || depth <= most.height) continue;
            most = {depth, i, edge};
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
