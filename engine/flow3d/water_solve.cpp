// The three-dimensional flow solver: the 3D form of the outer iteration's
// steps (outer_iteration.h) on the water cells k = 2 ... znumber.
//
// Momentum: coefficients once for u, v, w; per component the stress terms,
// wall laws, pressure gradient, joint sources, the source terms of
// momentum_sources.h, relaxation, the near-bed damping modes and the solve.
// Pressure correction: fluxes, coefficients, the held top cells of the
// transient surface, solve, corrections (on slabs of the worker threads when
// asked).  Turbulence: k and epsilon.  Temperature of a transient run.
// Behind run letter W, and called by the transient morphology driver.
#include "engine/flow3d/water_solve.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/common/arith.h"
#include "engine/common/physics.h"
#include "engine/common/run_account.h"
#include "engine/common/status.h"
#include "engine/flow3d/coefficients.h"
#include "engine/flow3d/divergence_hints.h"
#include "engine/flow3d/equation_steps.h"
#include "engine/flow3d/face_fluxes.h"
#include "engine/flow3d/free_surface.h"
#include "engine/flow3d/higher_order.h"
#include "engine/flow3d/linear_solvers.h"
#include "engine/flow3d/momentum_sources.h"
#include "engine/flow3d/outer_iteration.h"
#include "engine/flow3d/porous_sources.h"
#include "engine/flow3d/pressure_correction.h"
#include "engine/flow3d/pressure_level.h"
#include "engine/flow3d/stress_terms.h"
#include "engine/grid/ranks.h"
#include "engine/grid/slabs.h"
#include "engine/output/sprintflow.h"
#include "engine/state/fields.h"
#include "engine/state/state.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_plugins.h"
#include "engine/state/state_porous.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_surface.h"
#include "engine/state/state_turbulence.h"
#include "engine/turbulence/model_constants.h"
#include "engine/turbulence/turbulence_models.h"
#include "engine/turbulence/wall_laws.h"

namespace zefra {

namespace {

bool transient()
{
    return TimeStep > TransientTimeStepLimit;
}

// On ranks a step on slabs computed the rank's planes: every rank takes
// the planes of the others (or, keeping its own planes, the ghost planes).
void share(std::initializer_list<Field3> arrays)
{
    spread_planes(arrays);
}

// The coefficient routine of a convection scheme, for `equation`.
void coefficients_for(int equation, int scheme)
{
    if (FlagCofDLL >= 1) return;
    convection_coefficients(equation, scheme, slab_step(1));
    if (!slab_step(1)) return;
    share({ae, aw, an, as, wat, wab});
    if (second_neighbours_filled()) share({aee, aww, ann, ass, att, abb});
}

void wall_laws()
{
    if (FlagWallDLL >= 1) return;
    if (FlagWallAll == 1) {
        wall();
    } else if (slab_step(2)) {
        wallall_on_slabs();
        share({wap, source});
    } else {
        wallall();
    }
}

// invAP = 1 / wap of the x momentum on its planes; a cell whose wap is not
// positive stops the run (the first such cell in i, j, k order is named).
bool inverse_central_coefficient(PlaneRange planes)
{
    const int threads = parallel_mode() ? std::max(1, std::min(xnumber - 1, omp_get_max_threads())) : 1;
    std::vector<long> first_bad(threads, -1);
    const long ny = ynumber + 2, nz = znumber + 2;
    split_cells(planes, [&](int i1, int i2) {
        long& bad = first_bad[parallel_mode() ? omp_get_thread_num() : 0];
        for (int i = i1; i <= i2 && bad < 0; ++i)
            for (int j = 2; j <= ynumber && bad < 0; ++j)
                for (int k = 2; k <= znumber; ++k) {
                    if (wap[i][j][k] < 1e-30) {
                        bad = (i * ny + j) * nz + k;
                        break;
                    }
                    invAP[i][j][k] = 1.0 / wap[i][j][k];
                }
    });
    // The threads' planes follow each other: the first bad cell found is
    // the first in i, j, k order.
    long bad = -1;
    for (long b : first_bad)
        if (b >= 0) {
            bad = b;
            break;
        }
    // On ranks each rank looked at its own planes and those beside them: all
    // take the first bad cell of any, and stop together; the rank that owns
    // it gives the others its coefficients for the message.
    if (on_ranks() && (planes.first != 2 || planes.last != xnumber)) {
        for (double b : gathered({static_cast<double>(bad)}))
            if (b >= 0.0 && (bad < 0 || static_cast<long>(b) < bad)) bad = static_cast<long>(b);
        if (bad >= 0) {
            make_arrays_whole();  // the message's hint reads the cell's column
            share_planes(wap);
        }
    }
    if (bad < 0) return true;
    const int i = static_cast<int>(bad / (ny * nz)), j = static_cast<int>(bad / nz % ny), k = static_cast<int>(bad % nz);
    log_append("Error, wap(%d,%d,%d) = %e\n", i, j, k, wap[i][j][k]);
    log_append("%s", zero_central_coefficient_hint(i, j, k).c_str());
    account_step("W stopped at iteration %ld: zero central coefficient in cell (%d,%d,%d); see boogie", Iter, i, j, k);
    set_statusf(mc_message, "Error, wap(%d,%d,%d) = %e\n", i, j, k, wap[i][j][k]);
    FlagErrorBreak = 1;
    return false;
}

// One momentum equation (e = 1, 2, 3); false when the run stops.
bool momentum_equation(int e, const Field3& phi, const Field3& old, const Field3& old2)
{
    Equation = e;
    time_stamp(3 + e);
    const DiscreteEquation eq = water_equation(phi);
    const PlaneRange planes = equation_planes(eq);
    clear_equation(eq.layers);
    if (StressFlag == 1) StressOrt();
    wall_laws();
    add_pressure_gradient(e, eq.layers, planes);
    joint_sources(e, eq.layers);
    momentum_source_terms(phi, old, old2);
    under_relax(eq, relaxVelocity);
    if (FlagScotti == 5 || FlagScotti == 8) damp_central_coefficient(FlagScotti);

    // Central coefficients: the central coefficient at least the diffusion's.
    if (FilledScheme == 2) {
        each_cell(eq.layers, planes, [](int i, int j, int k) {
            const double diffusive = gama[i][j][k] * (m_armap[i][j] / m_dist_z[i][j][k] + m_ar_y[i][j][k] / m_dist_y[i][j][k] + m_ar_x[i][j][k] / m_dist_x[i][j][k]);
            wap[i][j][k] = std::max(wap[i][j][k], diffusive);
            invAP[i][j][k] = 1.0 / wap[i][j][k];
        });
    } else if (e == 1 && !inverse_central_coefficient(planes)) {
        return false;
    }
    if (e == 1) {
        flux_weights(eq);
        // The face fluxes of the steps every rank computes over the whole
        // grid (after a surface move, a bed change) read invAP everywhere:
        // the ranks that computed their planes alone share them.
        if (planes.first != 2 || planes.last != xnumber) share({invAP, invFlow, invAPC});
    }
    if (FlagScotti == 4) damp_central_coefficient(4);
    solve_flow_equation(eq, e);
    if (FlagScotti >= 1 && FlagScotti <= 3) damp_velocity_near_bed(phi);
    clear_single_out_block(phi, eq.layers);
    debug_dump(phi, e, eq.layers);
    time_stamp(6 + e);
    return true;
}

// The k (5) or epsilon (6) equation.
void turbulence_equation(int e, int scheme)
{
    Equation = e;
    const Field3 phi = e == 5 ? kinen : epsilon;
    const Field3 old = e == 5 ? kinen_old : epsilon_old, old2 = e == 5 ? kinen_old2 : epsilon_old2;
    eddy_diffusivity(e);
    coefficients_for(e, scheme);
    const DiscreteEquation eq = water_equation(phi);
    clear_equation(eq.layers);
    if (slab_step(5)) {
        turbulence_terms_on_slabs(e);
        share({wap, source, Stress});
    } else
        turbulence_terms(e);
    wall_laws();
    joint_sources(e, eq.layers);
    if (TFStimeterm == 1 && transient()) time_term(phi, old, old2, FlagTimeOrder >= 2);
    if (FlagBedPoros == 1) extra_source();
    if (FlagDragDLL > 0) extra_sourceDLL();
    under_relax(eq, e == 5 ? relaxK : relaxEpsilon);
    solve_flow_equation(eq, e);
    const double floor = e == 5 ? 1e-12 : 1e-14;
    if (e == 6 || sou[5] > 0) {
        const HeldValues held = held_values(phi);
        for (double* p = held.first; p < held.last; ++p) *p = std::max(*p, floor);
    }
    debug_dump(phi, e, eq.layers);
}

void k_epsilon(int scheme_k, int scheme_eps)
{
    std::function<void()> epsilon_step;
    if (!one_equation_model()) epsilon_step = [scheme_eps] { turbulence_equation(6, scheme_eps); };
    k_then_epsilon([scheme_k] { turbulence_equation(5, scheme_k); }, epsilon_step);
}

// Momentum: the coefficients of the three components (and k and epsilon in
// the momentum phase with F 6 2).
bool momentum()
{
    Equation = 1;
    eddy_diffusivity(1);
    coefficients_for(1, sou[5]);
    if (FlagScotti == 6 || FlagScotti == 7) damp_coefficients_near_bed();
    time_stamp(3);
    if (!momentum_equation(1, xvel, xvel_old, xvel_old2) || !momentum_equation(2, yvel, yvel_old, yvel_old2) ||
        !momentum_equation(3, zvel, zvel_old, zvel_old2))
        return false;
    if (TurbulenceModel <= 1 && FlagFluxTurb == 2) k_epsilon(sou[5], sou[6]);
    return true;
}

// Pressure correction: assemble, solve, correct (Equation 4).
void pressure_step(const Field3& pcorr)
{
    time_stamp(10);
    if (slab_step(3)) {
        waterflow_on_slabs();
        share({flow1, flow2, flow3});
    } else {
        waterflow();
    }
    if (slab_step(6)) {
        pressure_correction_on_slabs();
        share({ae, aw, an, as, wat, wab, source});
    } else {
        pressure_correction();
    }
    const DiscreteEquation eq = water_equation(pcorr);
    const int z = znumber;
    if (FlagTFS == 1)
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) wat[i][j][z] = 0.0;
    each_cell(eq.layers, equation_planes(eq), [](int i, int j, int k) {
        wap[i][j][k] = ae[i][j][k] + aw[i][j][k] + an[i][j][k] + as[i][j][k] + wat[i][j][k] + wab[i][j][k];
        // A cell coupled to nothing (inside an out-block) keeps a zero correction.
        if (wap[i][j][k] < 1e-30) wap[i][j][k] = 1e30;
    });
    // The transient surface holds the correction of the top cells at zero.
    if (FlagTFS == 1)
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) {
                wap[i][j][z] = 1e30;
                source[i][j][z] = 0.0;
            }
    Equation = 4;
    time_stamp(11);
    solve_pressure_correction(eq);
    time_stamp(12);
    if (FlagTFS == 1 && TFSpreszero == 1)
        each_cell(eq.layers, [&pcorr](int i, int j, int k) {
            if (relaxPressure * pcorr[i][j][k] + Pres[i][j][k] < 0.0) pcorr[i][j][k] = -Pres[i][j][k] / relaxPressure;
        });
    if (slab_step(4)) {
        correct_flow_on_slabs(pcorr);
        share({flow1, flow2, flow3, xvel, yvel, zvel, Pres});
    } else {
        correct_flow(pcorr);
    }
    time_stamp(13);
}

// The turbulence phase: k and epsilon with the new fluxes (F 6 1) or the
// old ones.
void turbulence()
{
    if (!solves_turbulence_transport() || FlagFluxTurb >= 2) return;
    if (FlagFluxTurb == 1) waterflow();
    k_epsilon(sou[5], sou[5]);
}

// Temperature of a transient run: implicit in time, line solver.
void temperature()
{
    if (!transient() || FlagTemp != 1 || !temp || !temp_old) return;
    GammaCalc();
    coeffe_flow();
    Equation = 8;
    // The inflow takes the temperature of the first series entry at or after
    // the present time; without a series it keeps the start-up profile (G 40)
    // rather than the 0 degrees of an empty entry.
    int n = 0;
    if (TimeInNo >= 1) {
        while (n < TimeInNo - 1 && TimeInTime[n] < stime) ++n;
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) temp[1][j][k] = Tempinn[n];
    }
    const DiscreteEquation eq = water_equation(temp);
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k) {
                const double mass = WaterDensity * 2.0 * m_armap[i][j] * m_dist_z[i][j][k] / TimeStep;
                wap[i][j][k] = ae[i][j][k] + aw[i][j][k] + an[i][j][k] + as[i][j][k] + wat[i][j][k] + wab[i][j][k] + mass;
                source[i][j][k] = mass * temp_old[i][j][k];
            }
    line_sweeps(eq);
    line_sweeps(eq);
}

// Bed shear stress from the bed-cell velocity (algebraic models), from k
// (the k-epsilon and k-omega families, the near-bed damped k-epsilon models
// included), or from the rough-wall law of the bed cell (the one-equation
// model, whose k array holds the modified eddy viscosity).
void bed_shear_stress()
{
    const int model = TurbulenceModel;
    const bool algebraic = algebraic_model();
    const bool k_eps = model < 2 || model > 14 || damped_model();
    const bool log_law = one_equation_model();
    if (!algebraic && !k_eps && !log_law) return;
    const PlaneRange planes = held_of(1, xnumber + 1);
    for (int i = planes.first; i <= planes.last; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            if (log_law) {
                const double e = std::max(rough_wall_log(m_dist_z[i][j][2], Xks[i][j] + 1e-20), 0.01) / Xkappa;
                const double u = xvel[i][j][2], v = yvel[i][j][2];
                bedshear[i][j] = WaterDensity * (u * u + v * v) / (e * e);
            } else if (algebraic) {
                const double x = std::max(8.0 * m_dist_z[i][j][2] / (Xks[i][j] + 1e-7), 1.1);
                const double u = xvel[i][j][2], v = yvel[i][j][2];
                bedshear[i][j] = WaterDensity * 0.16 * (u * u + v * v) / (std::log(x) * std::log(x));
            } else if (FlagMaxShear == 0) {
                bedshear[i][j] = bed_shear_from_k(kinen[i][j][2]);
            } else {
                double k_max = 0.0;
                for (int k = 2; k <= std::min(znumber, FlagMaxShear + 2); ++k) k_max = std::max(k_max, kinen[i][j][k]);
                bedshear[i][j] = bed_shear_from_k(k_max);
            }
        }
}

// A host asked to re-read the schemes: a second-order scheme wanted now
// needs the second-neighbour arrays.
void parameters_changed()
{
    bool wanted = false;
    for (int e = 1; e <= 6; ++e) wanted = wanted || sou[e] == 1 || sou[e] == 3;
    if (wanted && !aee) sialloc();
}

void log_defect(Boogie& log, const Defect& d)
{
    log.print("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d,%d,%d): %8.2e %8.2e %8.2e\n", d.total, d.largest, d.i, d.j, d.k, d.u, d.v, d.w);
}

// The inflow, outflow and surface fluxes of a flow that has lost continuity.
void log_continuity_error(Boogie& log)
{
    double in = 0.0, out = 0.0, top = 0.0;
    for (int j = 2; j <= ynumber - 1; ++j)
        for (int k = 2; k <= znumber - 1; ++k) {
            in += flow1[1][j][k];
            out += flow1[xnumber][j][k];
        }
    for (int i = 2; i <= xnumber - 1; ++i)
        for (int j = 2; j <= ynumber - 1; ++j) top += flow3[i][j][znumber];
    log.print("Error in continuity-ssimple\n");
    log.print("Fluxes: %lf %lf %lf\n", in, out, top);
}

void log_divergence(Boogie& log, int equation)
{
    log.print("%s", divergence_hint(equation).c_str());
}

// The running mean of the pressure above the top cells (F 143).
void surface_pressure()
{
    if (PresRegres <= 0) return;
    ++RegIter;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j)
            Pres[i][j][znumber + 1] = Pres[i][j][znumber + 1] * (1.0 - 1.0 / RegIter) + Pres[i][j][znumber] / RegIter;
}

const char* name()
{
    return "W";
}

bool kinematic()
{
    return kinematic_surface(false);
}

const FlowForm CellForm{
    .name = name,
    .program = " MB-Flow             ",
    .layers = water_layers,
    .parameters_changed = parameters_changed,
    .momentum = momentum,
    .pressure_correction = pressure_step,
    .pressure_level = fix_pressure_level,
    .turbulence = turbulence,
    .temperature = temperature,
    .log_defect = log_defect,
    .log_continuity_error = log_continuity_error,
    .log_divergence = log_divergence,
    .write_results = sprintflow,
    .surface_pressure = surface_pressure,
    .move_surface = surface,
    .kinematic = kinematic,
    .transient_surface = surface_tfs,
    .bed_shear = bed_shear_stress,
};

}  // namespace

void WaterSolve()
{
    run_outer_iterations(CellForm, iterGlobalMax);
}

void water_time_step()
{
    run_outer_iterations(CellForm, Iter, Solve::Step);
}

bool water_solve_keeps_own_planes()
{
    return own_planes_suffice(CellForm);
}

}  // namespace zefra
