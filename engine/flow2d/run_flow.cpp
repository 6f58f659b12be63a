/*
 * Sends each flow call to the depth-averaged column solver when flow_layers().column() holds, and
 * to the 3D cell solver otherwise.
 */
#include "engine/flow2d/run_flow.h"

#include "engine/flow2d/water_solve_2d.h"
#include "engine/flow3d/water_solve.h"
#include "engine/grid/layers.h"

namespace zefra {

void solve_flow()
{
    if (flow_layers().column())
        WaterSolve2D();
    else
        WaterSolve();
}

void solve_flow_step()
{
    // Makes the same choice as solve_flow, so single time steps use the same solver as whole runs.
    if (flow_layers().column())
        column_time_step();
    else
        water_time_step();
}

}  // namespace zefra
