// The outer iteration of the flow solvers: the SIMPLE course of one inner
// iteration, the stop tests, the time steps of a transient run and the
// account of the run, for the water cells and for the columns alike.
#include "engine/flow3d/outer_iteration.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/common/arith.h"
#include "engine/common/interrupt.h"
#include "engine/common/physics.h"
#include "engine/common/progress.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"
#include "engine/flow3d/boundary_values.h"
#include "engine/flow3d/face_fluxes.h"
#include "engine/flow3d/free_surface.h"
#include "engine/grid/metric.h"
#include "engine/grid/multiblock.h"
#include "engine/grid/ranks.h"
#include "engine/grid/thread_governor.h"
#include "engine/output/force_log.h"
#include "engine/output/report_files.h"
#include "engine/output/section_table.h"
#include "engine/output/timeo_file.h"
#include "engine/startup/flow_startup.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_output.h"
#include "engine/state/state_plugins.h"
#include "engine/state/state_porous.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_surface.h"
#include "engine/state/state_tables.h"
#include "engine/state/state_turbulence.h"

namespace zefra {

namespace {

// What the rest of an iteration is to do after a step.
enum class Next { Go, Return };

bool transient()
{
    return TimeStep > TransientTimeStepLimit;
}

// Whether this solve is a run letter of its own (the transient morphology
// runs one time step at a time).
bool own_run()
{
    return FlagTSC == 0;
}

double elapsed()
{
    return omp_get_wtime() - SolveStarted;
}

// The run's last iteration is known to the writers while the solve runs.
class RunningSolve {
public:
    explicit RunningSolve(long last) { SolveLastIteration = last; }
    ~RunningSolve() { SolveLastIteration = -1; }
    RunningSolve(const RunningSolve&) = delete;
    RunningSolve& operator=(const RunningSolve&) = delete;
};

// Whether this outer iteration writes its lines to the log (FlagPrint 0):
// the first ten, every tenth below 100, every PrintIterBoogie-th, the last
// one, and all of them with debugging D.
void choose_logged_iteration(long last)
{
    const bool logged =
        debugging == 'D' || Iter < 10 || Iter == last || (Iter < 100 && is_multiple(Iter, 10)) || is_multiple(Iter, PrintIterBoogie);
    FlagPrint = logged ? 0 : 1;
}

// The largest normalised residual of the flow equations 1 ... 6 and its
// equation (the first one on a tie).
struct LargestResidual {
    double value = 0.0;
    int equation = 1;
};

LargestResidual largest_flow_residual()
{
    LargestResidual r{MaxResidual[1], 1};
    for (int e = 2; e <= 6; ++e)
        if (MaxResidual[e] > r.value) r = {MaxResidual[e], e};
    return r;
}

// The plot files written while the note lives say in their title what
// they show, when that is not a converged flow.
class PlotTitleNote {
public:
    // `what` nullptr: the normal title.
    PlotTitleNote(const char* what, long iteration)
    {
        if (what) std::snprintf(PlotNote, sizeof PlotNote, "%s %ld, not converged", what, iteration);
    }
    ~PlotTitleNote() { PlotNote[0] = 0; }
    PlotTitleNote(const PlotTitleNote&) = delete;
    PlotTitleNote& operator=(const PlotTitleNote&) = delete;
};

// The results of this iteration, when due: on the last inner iteration or
// below the time-break limit, every PrintRes iterations (or, with PrintRes
// 0, every PrintIterRes-th iteration of F 53, default 100, then also the grid
// of a free-surface run).  The plot files of a steady run written so say in
// their title that they are intermediate; those of a transient run show
// the flow of their time.  A run asked to stop writes nothing more.
void write_results_when_due(const FlowForm& form, bool last_inner, double res_max)
{
    if (!last_inner && !(res_max < TimeBreakLimit)) return;
    if (interrupt_requested()) return;
    const bool due = (PrintRes == 0 && is_multiple(PrintResIter, PrintIterRes)) || (PrintRes != 0 && is_multiple(Iter, PrintRes));
    if (!due) return;
    const PlotTitleNote note(transient() ? nullptr : "intermediate, iteration", Iter);
    const ArraysOnFirstRank files;
    form.write_results();
    if (PrintRes == 0 && FlagTFS > 0) writespider();
}

// The results of a solve that ends: the forces on the out-blocks of a steady
// run, the result files and the grid they stand on (for letter X).  Plot
// files of a steady run stopped at its iteration limit say so in their title.
void final_results(const FlowForm& form, bool converged)
{
    // At the end of the run only the first rank, which writes, needs them whole.
    if (LastLetterOfRun)
        gather_to_first_rank();
    else
        make_arrays_whole();
    const Layers layers = form.layers();
    if (OutBlockNo > 0 && FlagTFS != 1 && (converged || !transient())) write_forces(layers);
    if (!own_run() && !converged) return;
    const PlotTitleNote note(converged || transient() ? nullptr : "iteration limit", Iter - 1);
    form.write_results();
    if (FlagTFS > 0) writespider();
}

// A steady 3D flow that took long to converge (or did not) on the point
// solver: the line solver takes the thin cells of shallow banks and
// floodplains, where the point solver crawls, a whole column at a time.  Said
// in the log and in the end line.
// A steady free surface that waits for residuals below the limit of G 6
// before each move disturbs a settled flow every time: moved from the first
// iterations on, the straight-channel example converges in 135 iterations
// instead of 667, the meander with dry banks in 252 instead of 1782.
// A steady k-epsilon run on the default relaxation (0.8 for momentum, 0.5
// for k and epsilon) that takes long: in thin cells the relaxation holds the
// outer iterations back, and k and epsilon at 0.8 take a straight reach of
// 96,000 cells from 630 iterations to 471.  Momentum at 0.9 would halve that
// again there, but comes apart on banks steeper than 1:2 over dry shelves,
// so it is not what the engine advises on its own; with k and epsilon
// joined (K 7 J) and rising to it over the first iterations it converges that
// reach in 136 iterations, and the engine says so to a run at 0.8 that takes
// long.
constexpr long SlowIterations = 1000;
constexpr long SlowSurfaceIterations = 500;
constexpr long SlowRelaxationIterations = 400;

bool default_relaxation()
{
    const auto is = [](double value, double factor) { return std::fabs(value - factor) < 1e-9; };
    return is(relax[1], 0.8) && is(relax[2], 0.8) && is(relax[3], 0.8) && is(relax[5], 0.5) && is(relax[6], 0.5);
}

void advise_on_slow_convergence(const FlowForm& form, long iterations)
{
    if (transient() || form.layers().column()) return;
    if (iterations > SlowIterations && lcray == 'Y') {
        log_append("The line solver converges rivers with shallow banks or thin cells in far fewer iterations: K 10 N\n");
        account_warning("%s took %ld iterations; the line solver (K 10 N) converges rivers with shallow banks or thin cells in far fewer",
                        form.name(), iterations);
    }
    if (iterations > SlowRelaxationIterations && TurbulenceModel == 0 && default_relaxation()) {
        log_append("k and epsilon relaxed at 0.8 converge rivers with thin cells in fewer iterations: K 3 0.8 0.8 0.8 %g 0.8 0.8\n", relax[4]);
        account_warning("%s took %ld iterations; k and epsilon relaxed at 0.8 (K 3 0.8 0.8 0.8 %g 0.8 0.8) converge rivers with thin cells "
                        "in fewer",
                        form.name(), iterations, relax[4]);
    }
    // Already at 0.8: k and epsilon joined take the relaxation higher.
    const bool advised_relaxation = relax[5] >= 0.8 - 1e-9 && relax[6] >= 0.8 - 1e-9 && relax[1] >= 0.8 - 1e-9;
    if (iterations > SlowRelaxationIterations && TurbulenceModel == 0 && advised_relaxation && TurbulenceCoupling != 'J') {
        log_append("k and epsilon joined, with the relaxation rising to 0.95 over the first 30 iterations, converge long reaches with thin "
                   "cells in about a third of the iterations: K 7 J 30 and K 3 0.95 0.95 0.95 0.1 0.95 0.95\n");
        account_warning("%s took %ld iterations; k and epsilon joined, the relaxation rising to 0.95 (K 7 J 30, K 3 0.95 0.95 0.95 0.1 0.95 "
                        "0.95), converge long reaches with thin cells in about a third",
                        form.name(), iterations);
    }
    const bool surface_moves = FlagRoof == 1 && FlagTFS == 0 && IterSurface > 0 && IterSurface < iterations;
    if (iterations > SlowSurfaceIterations && surface_moves && ConvSurface <= 0.01) {
        const int i = iSurf > 0 ? iSurf : xnumber, j = iSurf > 0 ? jSurf : ynumber / 2;
        log_append("The surface waited for residuals below %g before each move: moved from the first iterations on, G 6 %d %d %d %g 10000, "
                   "free-surface runs converge in far fewer iterations\n",
                   ConvSurface, i, j, znumber, RelaxSurface);
        account_warning("%s took %ld iterations; moving the surface from the first iterations on (G 6 %d %d %d %g 10000) converges "
                        "free-surface runs in far fewer",
                        form.name(), iterations, i, j, znumber, RelaxSurface);
    }
}

// What the time steps of a transient run did, for the log and the account.
struct StepAccount {
    int most_parts = 1;     // the most parts a step was computed in
    double courant = 0.0;   // the largest surface Courant number of a step
    long unconverged = 0;   // steps that ended above the convergence criterion
    double worst = 0.0;     // the largest residual such a step ended with
};

// The log lines and the run account of a run that reached its last
// iteration: the time steps of a transient run (in how many parts the
// transient surface made them, and how many ended before their inner
// iterations converged), or a steady run not converged with its largest
// residual and the block-correction hint.
void account_iteration_limit(const FlowForm& form, long last, const LargestResidual& r, const StepAccount& steps)
{
    if (transient()) {
        char parts[160] = "", unconverged[240] = "";
        if (steps.most_parts > 1)
            std::snprintf(parts, sizeof parts, ", each in up to %d parts (surface Courant number %.2f)", steps.most_parts, steps.courant);
        if (steps.unconverged > 0)
            std::snprintf(unconverged, sizeof unconverged,
                          "; %ld steps ended before their inner iterations converged (largest residual %.1e against %.0e): raise the inner "
                          "iterations of F 33",
                          steps.unconverged, steps.worst, ConvergenceCriteria);
        account_step("%s computed %ld time steps to %g s in %.0f s%s%s", form.name(), last, stime, elapsed(), parts, unconverged);
        return;
    }
    log_append("Not converged after %ld iterations: largest residual %.2e in equation %d\n", last, r.value, r.equation);
    if (r.value < ConvergenceCriteria && !steady_surface_settled())
        log_append("The flow had converged, its surface not: last level measure %.2e, F 142 %.2e\n", SurfaceMeasure, SurfaceConvergenceCrit);
    if (blockcorr[4] == 0) log_append("Long channels converge far faster with the block correction of the pressure: K 5 0 0 0 1 0 0\n");
    advise_on_slow_convergence(form, last);
    account_step("%s stopped at the iteration limit %ld, not converged (largest residual %.1e, equation %d); see boogie", form.name(), last,
                 r.value, r.equation);
}

// The lines of the log of an outer iteration.
void log_iteration(const FlowForm& form, Boogie& log, const Defect& defect)
{
    if (ResidualHeaderDue) {
        log.print("Residuals (Resid:) of the equations 1 u, 2 v, 3 w, 4 pressure correction, 5 k, 6 epsilon; converged below %.1e\n",
                  ConvergenceCriteria);
        ResidualHeaderDue = false;
    }
    log.print("Iter: %ld, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter, MaxResidual[1], MaxResidual[2], MaxResidual[3], MaxResidual[4],
              MaxResidual[5], MaxResidual[6]);
    form.log_defect(log, defect);
    if (FlagTemp == 1 && form.temperature) log.print("Temp. residual: %lf\n", MaxResidual[7]);
    if (debugging == 'D' || debugging == 'P')
        for (int n = 1; n <= 33; ++n) log.print("OpenMP %d = %.16g\n", n, otime[n] - otime[0]);
}

// Residuals, results and the tests that may end the run.
Next report_and_test(const FlowForm& form, bool last_inner, const Defect& defect, LargestResidual& largest)
{
    Boogie log(Boogie::Mode::OnFirstPrint, -3);
    largest = largest_flow_residual();
    const double res_max = largest.value;
    const int equation = largest.equation;
    if (last_inner && FlagPrint == 0) log_iteration(form, log, defect);

    write_results_when_due(form, last_inner, res_max);
    const Layers layers = form.layers();
    // The first cell's velocity, on the rank that holds it.
    set_statusf(mc_v2, "zvel[2][2][%d]: %8.2e", layers.first, all_planes().first == 2 ? zvel[2][2][layers.first] : 0.0);
    set_statusf(mc_message, "%ld ResMax: %8.2e for eq: %d", Iter, res_max, equation);
    progress_update(Iter, res_max, equation);

    if (res_max < ConvergenceCriteria && TimeStep < TransientTimeStepLimit && steady_surface_settled()) {
        if (FlagCyclic < 0 && CyclicCount < -FlagCyclic) {
            // Every rank alike: the residuals are the sums of all ranks,
            // and every rank holds the outflow's cross-section.
            ++CyclicCount;
            recycle_outflow_profile(layers);
        } else {
            log.print("Solution converged\n");
            set_status(mc_message, "Solution converged  ");
            log.close();
            if (own_run()) {
                log_rank_traffic(Iter - SolveFirstIteration + 1, elapsed());
                account_step("%s converged at iteration %ld (largest residual %.1e) in %.0f s", form.name(), Iter, res_max, elapsed());
                advise_on_slow_convergence(form, Iter);
            }
            gFlagFlow = 0;
            final_results(form, true);
            return Next::Return;
        }
    }
    // A field that is no number any more has diverged as well.
    if (!(static_cast<float>(res_max) <= 1e10f)) {
        log.print("Solution diverged\n");
        make_arrays_whole();
        form.log_divergence(log, equation);
        set_status(mc_message, "Solution diverged  ");
        account_step("%s diverged at iteration %ld (largest residual %.1e, equation %d); see boogie", form.name(), Iter, res_max, equation);
        FlagErrorBreak = 1;
        gFlagFlow = 0;
        return Next::Return;
    }
    if (std::fabs(defect.total) / NormResidual[4] > 1e-6 && FlagTFS == 0) {
        make_arrays_whole();
        form.log_continuity_error(log);
        account_step("%s stopped at iteration %ld: error in continuity; see boogie", form.name(), Iter);
        set_status(mc_message, "Error in continuity  ");
        gFlagFlow = 0;
        FlagErrorBreak = 1;
        return Next::Return;
    }
    return Next::Go;
}

// The steps after the tests: the surface follows the pressure of a steady
// run, the bed feels the new flow.
void follow_the_flow(const FlowForm& form, double res_max)
{
    if (form.surface_pressure) form.surface_pressure();
    if (is_multiple(Iter, IterSurface) && res_max < ConvSurface && FlagTFS == 0 && FlagRoof == 1) {
        // On ranks that keep their own planes each moves its part of the
        // surface; the grid it makes is laid at the next iteration.
        form.move_surface();
    }
    if (form.bed_shear) form.bed_shear();
}

// The geometry of a grid that has moved, and the flow's boundary values and
// fluxes on it (on ranks that keep their own planes, of those planes).
void new_grid(const FlowForm& form)
{
    FlagGridChange = 0;
    metric();
    smetric();
    startup();
    if (form.grid_moved) form.grid_moved();
    const Layers layers = form.layers();
    boundary_values(layers);
    fluxes_on_held_planes(layers);
    const PlaneRange held = held_of(1, xnumber);
    for (int i = held.first; i <= held.last; ++i)
        for (int j = 1; j <= ynumber; ++j)
            for (int k = 1; k <= znumber; ++k) {
                Xc[i][j][k] = xval[i][j];
                Yc[i][j][k] = yval[i][j];
            }
}


// One inner iteration.
// `series_boundary`: the step takes time-series boundary values of a new
// time, so the boundary values are set even in the first inner iteration of
// the run (which otherwise keeps those of the start-up).
Next inner_iteration(const FlowForm& form, const Field3& pcorr, bool series_boundary, bool first_of_run, bool last_inner, LargestResidual& largest)
{
    const Layers layers = form.layers();
    set_status(mc_program, form.program);
    time_stamp(1);
    if (FlagGridChange == 1) new_grid(form);
    if (RelaxRamp > 0 && !transient() && own_run()) relaxation_for_iteration(Iter - SolveFirstIteration + 1);
    if (FlagFlowParamChange == 1) {
        FlagFlowParamChange = 0;
        if (form.parameters_changed) form.parameters_changed();
    }
    if (!first_of_run || series_boundary) boundary_values(layers);
    time_stamp(2);

    if (!form.momentum()) {
        gFlagFlow = 0;
        return Next::Return;
    }
    form.pressure_correction(pcorr);
    if (form.pressure_level) form.pressure_level();
    const Defect defect = continuity_defect(layers);
    if (SpecEnergy > 0) specific_energy(layers);
    Equation = 4;
    debug_dump(pcorr, 4, layers);
    form.turbulence();
    time_stamp(14);
    if (form.temperature) form.temperature();
    time_stamp(15);

    if (report_and_test(form, last_inner, defect, largest) == Next::Return) return Next::Return;
    follow_the_flow(form, largest.value);
    return Next::Go;
}

// Whether the form moves the surface by the water that flows in.
bool kinematic(const FlowForm& form)
{
    return form.kinematic && form.kinematic();
}

// Inner iterations of a time step: those of F 33, or, when F 33 gives none
// and the surface moves with the water, SurfaceInnerIterations: with one the
// surface drifts from the flow (a seiche swung 12 % slow and grew) and with
// five a flood on a 2 km reach grew a cross-wave at its inflow.
int inner_iterations(const FlowForm& form)
{
    if (!transient() || !kinematic(form) || TransInnerIterGiven) return TransInnerIter;
    if (own_run() && FlagPrint == 0)
        log_append("Transient surface: %d inner iterations a step (F 33 gives none)\n", SurfaceInnerIterations);
    return SurfaceInnerIterations;
}

// The steps at the end of a time step: the transient surface moves (and
// with it the time), or the surface of F 36 2 and 3 follows the pressure.
void end_of_step(const FlowForm& form, double res_max)
{
    if (kinematic(form)) {
        if (OutBlockNo > 0 && is_multiple(Iter, PrintIterForce)) write_forces(form.layers());
        form.transient_surface();
    } else if ((FlagTFS == 2 || FlagTFS == 3) && static_cast<float>(res_max) < 10000.0f && FlagRoof == 1) {
        form.move_surface();
    }
}

// The start of an outer iteration: whether it is logged and the
// time-series line.
void begin_outer_iteration(long last)
{
    ++PrintResIter;
    if (own_run()) choose_logged_iteration(last);
    if (FlagPrint == 0)
        for (double& t : otime) t = otime[0];
    if (TimePrintNo > 0 && own_run() && is_multiple(Iter, PrintIterTime)) {
        // The cells of the line may lie on any rank.
        const ArraysOnFirstRank files;
        if (!append_timeo_line()) {
            set_status(mc_message, "cannot open file 'timeo' ");
            end_run(-3);
        }
    }
    // The section table of a transient run: a block at the same steps.
    if (transient() && own_run() && Iter > 1 && is_multiple(Iter - 1, PrintIterTime)) write_section_table(true);
}

// The start of a time step (or of a part of one): the time levels and the
// time.  Returns whether the time-series boundary values of a new time are
// due.
bool begin_time_step(const FlowForm& form, bool first_of_run)
{
    const Layers layers = form.layers();
    if (FlagTFS == 1)
        each_cell(layers, [](int i, int j, int k) {
            if (std::fabs(Pres[i][j][k]) < 1e-20) Pres[i][j][k] = 0.0;
        });
    if (transient()) shift_time_levels(layers, first_of_run);
    if (transient() && FlagTemp == 1 && form.temperature && temp && temp_old)
        each_cell(layers, [](int i, int j, int k) { temp_old[i][j][k] = temp[i][j][k]; });
    // The time of a transient run moves with the surface move at the end of
    // the step (the transient surface, or F 36 2 under a free surface);
    // without one it moves here, so that the step takes the boundary values
    // of its end time, as the transient morphology's steps do.
    const bool surface_moves_time = kinematic(form) || (FlagTFS == 2 && FlagRoof == 1);
    const bool time_moves_here = transient() && own_run() && !surface_moves_time;
    if (time_moves_here) stime += TimeStep;
    return time_moves_here && TimeInNo > 0;
}

// The transient surface moves at the end of each step by the water that
// flowed in during it: a surface wave that crosses more than a part of a
// column in one step makes that move unstable (in a basin the seiche grows,
// in a channel the run comes apart).  Such a step is computed in parts short
// enough.  The wave speed is that of the deepest column, sqrt(g h), the
// length the shorter side of the smallest column.
constexpr double SurfaceCourantLimit = 0.8;

struct StepParts {
    int parts = 1;
    double courant = 0.0;
};

StepParts surface_step_parts(const FlowForm& form)
{
    StepParts s;
    if (!transient() || !kinematic(form)) return s;
    const int k = form.layers().last;  // the top cell, or the column
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            if (OBlok[i][j][k] == 0) continue;
            const double depth = 2.0 * m_dist_z[i][j][0], side = 2.0 * std::min(m_dist_x[i][j][k], m_dist_y[i][j][k]);
            if (depth <= 0.0 || side <= 0.0) continue;
            s.courant = std::max(s.courant, std::sqrt(Gravity * depth) * TimeStep / side);
        }
    s.parts = std::max(1, static_cast<int>(std::ceil(s.courant / SurfaceCourantLimit)));
    return s;
}

// Says in the log when a step needs more parts than every step before it
// (a depth near the limit would otherwise flip the count every step).
void note_step_parts(const StepParts& s, StepAccount& account)
{
    account.courant = std::max(account.courant, s.courant);
    if (s.parts <= account.most_parts) return;
    account.most_parts = s.parts;
    log_append("Transient surface: surface Courant number %.2f at the time step %g s (stable below %.1f): each step is computed in %d parts "
               "of %g s\n",
               s.courant, TimeStep, SurfaceCourantLimit, s.parts, TimeStep / s.parts);
}

// A step whose inner iterations end above the convergence criterion is
// counted, and named in the log when the iteration is logged.
void note_step_convergence(const LargestResidual& r, StepAccount& account)
{
    if (!transient() || r.value < ConvergenceCriteria) return;
    ++account.unconverged;
    account.worst = std::max(account.worst, r.value);
    if (FlagPrint == 0)
        log_append("Time step %ld: the inner iterations ended at the largest residual %.2e (equation %d), above the convergence criterion %.1e\n",
                   Iter, r.value, r.equation, ConvergenceCriteria);
}

// Entry: the start-up, the boundary values and fluxes of a new run, the
// time-series output of a run letter.
void enter(const FlowForm& form)
{
    startup();
    if (form.start) form.start();
    if (FlagInitialized == 0) {
        boundary_values(form.layers());
        fluxes_on_held_planes(form.layers());
    }
    FlagInitialized = 1;
    if (form.started) form.started();
    FlagFlowParamChange = 0;

    if (FlagTFS == 1 && TFSuslope > 0) {
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 1; j <= ynumber; ++j) LineI[i][j] = std::hypot(xval[i][j] - xval[i - 1][j], yval[i][j] - yval[i - 1][j]);
        for (int i = 1; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) LineJ[i][j] = std::hypot(xval[i][j] - xval[i][j - 1], yval[i][j] - yval[i][j - 1]);
    }
    if (transient() && own_run() && kinematic(form) && FlagTimeOrder != 0)
        log_append("F 208 under the transient surface (F 36 1): the velocities keep the first-order time term, which with the surface "
                   "moved after each step is second order for its waves\n");
    if (own_run()) OutflowStartSlope = 0.0;
    // The time series output starts afresh only when the solver runs on its
    // own; the transient morphology keeps the file.
    if (TimePrintNo > 0 && own_run() && !create_timeo()) {
        set_status(mc_message, "cannot open file 'timeo' ");
        end_run(-3);
    }
    if (transient() && own_run()) start_section_table();
}

}  // namespace

// Whether the ranks may keep their own planes through this solve (a steady
// 3D flow): every step of its iterations then computes the rank's cells
// alone, and what needs the whole river makes the arrays whole first.  The
// G 7 openings, the out-blocks, the specific energy of a section, the
// cyclic channel, the pressure of porous cells, the turning of a cell's
// flow direction, the running mean of the surface pressure, the kernels
// G 50 keeps serial and the plug-in routines still read the whole river in
// every iteration.
bool own_planes_suffice(const FlowForm& form)
{
    if (transient() || form.layers().column()) return false;
    // G 50 asks for a kernel over the whole grid.
    for (int n = 1; n <= 6; ++n)
        if (FlagOpenMP[n] == 1) return false;
    return IONo == 0 && OutBlockNo == 0 && SpecEnergy <= 0 && PresRegres <= 0 && FlagCyclic == 0 && Pnloops == 0 && FlagFlowDirCor != 1 && FlagCofDLL < 1 &&
           FlagWallDLL < 1 && FlagDragDLL <= 0;
}

void time_stamp(int n)
{
    if (FlagPrint == 0) otime[n] = omp_get_wtime();
}

void run_outer_iterations(const FlowForm& form, long last, Solve solve)
{
    const Field3 pcorr = f;  // the pressure-correction array
    const RunningSolve running(last);
    // A start-up on the ranks' own planes goes on into a solve that keeps
    // them; ranks that kept their planes at the end of a run compute whole
    // again before they part once more.
    const bool parted = own_planes_suffice(form);
    if (!parted) end_start_on_own_planes();
    if (!starting_on_own_planes()) make_arrays_whole();
    const OwnPlanesOnly planes_kept(parted, !LastLetterOfRun);
    enter(form);
    const long first = FlagTSC > 0 ? Iter : 1;
    if (transient() && own_run()) stime = 0.0;
    if (own_run()) otime[0] = omp_get_wtime();
    SolveStarted = omp_get_wtime();
    reset_rank_traffic();
    progress_start();
    // The transient morphology asks for the names at the start of its letter.
    if (solve == Solve::Letter) ResidualHeaderDue = true;

    Iter = first;
    SolveFirstIteration = first;
    if (Iter > last) {
        if (own_run()) form.write_results();
        gFlagFlow = 0;
        return;
    }
    LargestResidual largest;
    StepAccount steps;
    ThreadGovernor threads;
    const int inner_count = inner_iterations(form);
    while (true) {
        threads.before_iteration();
        begin_outer_iteration(last);
        // A step the transient surface cannot take at once is computed in
        // parts; TimeStep holds the length of a part while they run.
        const StepParts split = surface_step_parts(form);
        note_step_parts(split, steps);
        const double step = TimeStep;
        TimeStep = step / split.parts;
        for (int part = 1; part <= split.parts; ++part) {
            const bool first_of_run = Iter == 1 && part == 1;
            const bool series_boundary = begin_time_step(form, first_of_run);
            for (int inner = 1; inner <= inner_count; ++inner) {
                // The log lines and the results are those of the step's end.
                const bool last_inner = inner == inner_count && part == split.parts;
                if (inner_iteration(form, pcorr, series_boundary, first_of_run && inner == 1, last_inner, largest) == Next::Return) {
                    TimeStep = step;
                    progress_end();
                    return;
                }
                // A transient step ends early once its residual is small enough.
                if (transient() && largest.value < TimeBreakLimit) break;
            }
            end_of_step(form, largest.value);
        }
        TimeStep = step;
        note_step_convergence(largest, steps);
        threads.after_iteration(Iter);
        // A signal stops a run letter after the whole iteration (the
        // transient morphology asks after its whole time step).
        // On ranks all of them stop at the same iteration.
        if (solve == Solve::Letter && any_rank_interrupted()) {
            progress_end();
            make_arrays_whole();
            end_interrupted(form.name()[0], Iter, largest.value, transient());
        }
        if (++Iter > last) {
            if (own_run()) {
                log_rank_traffic(Iter - SolveFirstIteration, elapsed());
                account_iteration_limit(form, last, largest, steps);
            }
            final_results(form, false);
            gFlagFlow = 0;
            progress_end();
            return;
        }
    }
}

}  // namespace zefra
