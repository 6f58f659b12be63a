// The depth-averaged flow solver: the column form of the outer iteration's
// steps (engine/flow3d/outer_iteration.h) on the column layer (index 0).
//
// Momentum: u and v of the columns with bed and wall friction, pressure
// gradient, joint sources, time term and the minimum depth of the transient
// morphology.  Pressure correction and its solve as the cells'.  Turbulence:
// the depth-averaged k-epsilon model.  The power-law scheme and Gauss-Seidel
// are the only scheme and solver; no temperature, no transient surface
// (F 36 1) and no running mean of the surface pressure.  The level of the
// column pressure is not held: the surface move takes each pressure relative
// to that of the reference node of G 6, and the forces on a closed box do not
// depend on it.
// Behind run letter D, letter W with F 44, and called by the transient
// morphology driver for one time step at a time.
#include "engine/flow2d/water_solve_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/common/arith.h"
#include "engine/common/physics.h"
#include "engine/common/run_account.h"
#include "engine/common/status.h"
#include "engine/flow2d/column_fields.h"
#include "engine/flow2d/column_kernels.h"
#include "engine/flow2d/column_turbulence.h"
#include "engine/flow3d/divergence_hints.h"
#include "engine/flow3d/equation_steps.h"
#include "engine/flow3d/free_surface.h"
#include "engine/flow3d/linear_solvers.h"
#include "engine/flow3d/outer_iteration.h"
#include "engine/flow3d/pressure_correction.h"
#include "engine/grid/columns.h"
#include "engine/output/sprintflow.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_surface.h"
#include "engine/state/state_turbulence.h"

namespace zefra {

namespace {

// The name of the computation in the run's account: letter D, or letter W
// with F 44.
const char* name()
{
    return Flag2Dim != 0 ? "W (depth-averaged)" : "D";
}

bool transient()
{
    return TimeStep > TransientTimeStepLimit;
}

Layers column_layer()
{
    return ColumnLayer;
}

template <class Body>
void columns(Body body)
{
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) body(i, j);
}

double column_volume(int i, int j)
{
    return 2.0 * m_armap[i][j] * m_dist_z[i][j][0];
}

// Time term, first order in time, with the volume of the whole column.
void time_term(const CField3& old)
{
    if (TFStimeterm != 1 || !transient() || !old) return;
    columns([&](int i, int j) {
        const double mass = WaterDensity * column_volume(i, j) / TimeStep;
        wap[i][j][0] += mass;
        source[i][j][0] += mass * old[i][j][0];
    });
}

// Minimum depth of the transient morphology (FlagTSCMinDepth 1 or 2): a
// column whose original level (index 0 of zval) stands above its bed is
// braked with the fifth power of the share of its depth below that level.
void minimum_depth_damping(const CField3& phi, const CField3& old)
{
    if (FlagTSC <= 0 || (FlagTSCMinDepth != 1 && FlagTSCMinDepth != 2)) return;
    columns([&](int i, int j) {
        const double original = corner_mean(i, j, [](int a, int b) { return zval[a][b][0]; });
        const double bed = corner_mean(i, j, [](int a, int b) { return zval[a][b][1]; });
        if (original <= bed + 1e-6) return;
        const double r = std::min(1.0, (original - bed) / (2.0 * m_dist_z[i][j][0] + 1e-30));
        const double previous = old ? old[i][j][0] : phi[i][j][0];
        wap[i][j][0] += 2.0 * (std::fabs(0.5 * (previous + phi[i][j][0])) + 0.001) * 45300.0 / Xks[i][j] * m_armap[i][j] * m_dist_z[i][j][0] *
                        std::pow(r, 5.0);
    });
}

// A column without a central coefficient cannot be solved: the run stops.
bool central_coefficients_present()
{
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j)
            if (wap[i][j][0] < 1e-30) {
                log_append("Error, wap(%d,%d) = %e\n", i, j, wap[i][j][0]);
                log_append("%s", zero_central_coefficient_hint(i, j, 0).c_str());
                account_step("%s stopped at iteration %ld: zero central coefficient in column (%d,%d); see boogie", name(), Iter, i, j);
                set_statusf(mc_message, "Error, wap(%d,%d) = %e\n", i, j, wap[i][j][0]);
                FlagErrorBreak = 1;
                return false;
            }
    return true;
}

// One momentum equation of the columns (e = 1 or 2); false when the run stops.
bool momentum_equation(int e, const Field3& phi, const Field3& old)
{
    Equation = e;
    const DiscreteEquation eq = water_equation(phi, ColumnLayer);
    clear_equation(ColumnLayer);
    wallall2D();
    pressure_source2D();
    joint_sources(e, ColumnLayer);
    time_term(old);
    minimum_depth_damping(phi, old);
    under_relax(eq, relaxVelocity);
    if (!central_coefficients_present()) return false;
    if (e == 1) {
        // The x momentum's central coefficients serve the fluxes and the pressure correction.
        columns([](int i, int j) { invAP[i][j][0] = 1.0 / wap[i][j][0]; });
        flux_weights(eq);
    }
    solve_flow_equation(eq, e);
    clear_single_out_block(phi, ColumnLayer);
    debug_dump(phi, e, ColumnLayer);
    return true;
}

// Whether a transient run moves the columns' surface by the water that
// flows into them (F 36 1 and 2): then the column pressure is the weight of
// the water above a common level, the pressure correction of the columns is
// held, and what flows in is stored under the moving surface.
bool kinematic()
{
    return transient() && kinematic_surface(true);
}

// The pressure of every column from its surface: rho g times the height of
// its surface above that of the first column.  Only its differences drive
// the water.
void pressure_from_surface()
{
    const double level = column_top(2, 2);
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) Pres[i][j][0] = SpecificWeight * (column_top(i, j) - level);
}

bool momentum()
{
    if (kinematic()) pressure_from_surface();
    Equation = 1;
    GammaCalc2D();
    coeffe_flow2D();
    return momentum_equation(1, xvel, xvel_old) && momentum_equation(2, yvel, yvel_old);
}

// The k (5) or epsilon (6) equation of the columns.
void turbulence_equation(int e)
{
    Equation = e;
    const Field3 phi = e == 5 ? kinen : epsilon;
    const Field3 old = e == 5 ? kinen_old : epsilon_old;
    GammaCalc2D();
    coeffe_flow2D();
    const DiscreteEquation eq = water_equation(phi, ColumnLayer);
    clear_equation(ColumnLayer);
    turbulence2D();
    wallall2D();
    joint_sources(e, ColumnLayer);
    time_term(old);
    under_relax(eq, e == 5 ? relaxK : relaxEpsilon);
    solve_flow_equation(eq, e);
    const double floor = e == 5 ? 1e-12 : 1e-14;
    for (int i = 0; i < phi.extent(0); ++i)
        for (int j = 0; j < phi.extent(1); ++j) phi[i][j][0] = std::max(phi[i][j][0], floor);
    debug_dump(phi, e, ColumnLayer);
}

void turbulence()
{
    if (!column_k_epsilon()) return;
    if (FlagFluxTurb == 1) waterflow2D();
    k_then_epsilon([] { turbulence_equation(5); }, [] { turbulence_equation(6); });
}

// Pressure correction of the columns: assemble, solve, correct (Equation 4).
void pressure_step(const Field3& pcorr)
{
    waterflow2D();
    pressure_correction2D();
    columns([](int i, int j) {
        wap[i][j][0] = ae[i][j][0] + aw[i][j][0] + an[i][j][0] + as[i][j][0];
        // A column coupled to nothing (inside an out-block) keeps a zero correction.
        if (wap[i][j][0] < 1e-30) wap[i][j][0] = 1e30;
    });
    // Under a moving surface the water a column gains is stored, not
    // corrected away: every column holds its pressure.
    if (kinematic())
        columns([](int i, int j) {
            wap[i][j][0] = 1e30;
            source[i][j][0] = 0.0;
        });
    Equation = 4;
    solve_pressure_correction(water_equation(pcorr, ColumnLayer));
    correct_flow(pcorr, ColumnLayer);
}

// The columns start from the cells; then their walls and blocked columns.
void start()
{
    start_columns();
    column_walls();
}

// Equations the columns do not solve report no residual.
void started()
{
    MaxResidual[3] = 0.0;
    if (!column_k_epsilon()) MaxResidual[5] = MaxResidual[6] = 0.0;
}

void log_defect(Boogie& log, const Defect& d)
{
    log.print("Cont: %8.2e, DefMax: %8.2e, U,V(%d,%d,): %8.2e %8.2e\n", d.total, d.largest, d.i, d.j, xvel[d.i][d.j][0], yvel[d.i][d.j][0]);
}

// The mass fluxes through the four sides of the domain.
void log_continuity_error(Boogie& log)
{
    double in = 0.0, out = 0.0, south = 0.0, north = 0.0;
    for (int j = 2; j <= ynumber; ++j) {
        in += flow1[1][j][0];
        out += flow1[xnumber][j][0];
    }
    for (int i = 2; i <= xnumber; ++i) {
        south += flow2[i][1][0];
        north += flow2[i][ynumber][0];
    }
    log.print("Error in continuity: Fluxes: %lf %lf %lf %lf\n", in, out, south, north);
}

void log_divergence(Boogie& log, int equation)
{
    log.print("%s", divergence_hint(equation).c_str());
}

// The water cells take the columns' values before the results are written.
void write_results()
{
    spread_columns();
    sprintflow();
}

void move_column_surface()
{
    move_surface(ColumnLayer);
}

void column_surface_by_inflow()
{
    move_surface_by_inflow(ColumnLayer);
}

const FlowForm ColumnForm{
    .name = name,
    .program = " MB-Flow2D           ",
    .layers = column_layer,
    .start = start,
    .started = started,
    .grid_moved = column_walls,
    .momentum = momentum,
    .pressure_correction = pressure_step,
    .turbulence = turbulence,
    .log_defect = log_defect,
    .log_continuity_error = log_continuity_error,
    .log_divergence = log_divergence,
    .write_results = write_results,
    .move_surface = move_column_surface,
    .kinematic = kinematic,
    .transient_surface = column_surface_by_inflow,
    .bed_shear = column_bed_shear,
};

}  // namespace

void WaterSolve2D()
{
    run_outer_iterations(ColumnForm, iterGlobalMax);
}

void column_time_step()
{
    run_outer_iterations(ColumnForm, Iter, Solve::Step);
}

}  // namespace zefra
