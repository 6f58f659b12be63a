// The outer iteration of the flow solvers, written once: the 3D solver
// (water_solve.cpp) and the depth-averaged one (engine/flow2d) each hand it
// their form of the steps that differ between cells and columns.
//
//   entry:     start-up, boundary values and face fluxes of a new run
//   each outer iteration (one time step in a transient run):
//     time levels, time-series line, time
//     each inner iteration:
//       grid moved? -> geometry;  boundary values
//       momentum (coefficients, equations)
//       pressure correction (assemble, solve, correct fluxes, velocities, pressure)
//       pressure level;  continuity defect
//       turbulence;  temperature
//       residuals -> log lines, results due, stop tests
//       surface pressure and steady surface move;  bed shear stress
//     transient surface move;  surface move of F 36 2 and 3
//   end:       iteration limit, results
//
// Reads and writes the whole flow state through the steps, the iteration
// counters (Iter, PrintResIter, CyclicCount), FlagPrint, stime, the run flags
// FlagErrorBreak and gFlagFlow, mc_message / mc_v2, the plot-title note
// PlotNote of the writes during the iterations, ResidualHeaderDue, the log
// and the run's account.  A run of its own (not a step of the transient
// morphology) ends after a whole iteration when a signal asks it to stop.
#pragma once

#include "engine/common/boogie.h"
#include "engine/flow3d/equation_steps.h"
#include "engine/grid/layers.h"
#include "engine/state/field_array.h"

namespace zefra {

// The steps of the outer iteration that differ between the water cells and
// the columns.  A step a form does not have stays nullptr.
struct FlowForm {
    const char* (*name)() = nullptr;  // the computation in the run's account ("W", "D", ...)
    const char* program = "";         // mc_program while an inner iteration runs
    Layers (*layers)() = nullptr;     // the cells the form solves

    // On entry, after the start-up and before the first boundary values:
    // what the form needs besides the cells' start.
    void (*start)() = nullptr;
    // After the start-up, once the fields exist.
    void (*started)() = nullptr;
    // After the grid has moved: what besides the geometry and the start-up.
    void (*grid_moved)() = nullptr;
    // A host asked to re-read the scheme settings (FlagFlowParamChange).
    void (*parameters_changed)() = nullptr;

    // The momentum coefficients and equations; false when the run stops.
    bool (*momentum)() = nullptr;
    // Assembles and solves the pressure correction (the array given) and
    // corrects fluxes, velocities and pressure.
    void (*pressure_correction)(const Field3& pcorr) = nullptr;
    // Holds the level of the pressure.
    void (*pressure_level)() = nullptr;
    // The turbulence equations of the turbulence phase.
    void (*turbulence)() = nullptr;
    // The water temperature of a transient run.
    void (*temperature)() = nullptr;

    // The "Cont:" line of the log with the cell of the largest defect.
    void (*log_defect)(Boogie& log, const Defect& defect) = nullptr;
    // The lines of a continuity error.
    void (*log_continuity_error)(Boogie& log) = nullptr;
    // The line after "Solution diverged".
    void (*log_divergence)(Boogie& log, int equation) = nullptr;
    // The result files of a write (the columns spread over the cells first).
    void (*write_results)() = nullptr;
    // The running mean of the surface pressure (F 143), every iteration.
    void (*surface_pressure)() = nullptr;
    // The steady surface move (F 36 0, 2, 3).
    void (*move_surface)() = nullptr;
    // Whether the surface moves in time by the water that flows in (the
    // transient surface), and that move, at the end of each step; it also
    // moves the time.
    bool (*kinematic)() = nullptr;
    void (*transient_surface)() = nullptr;
    // The bed shear stress of the flow.
    void (*bed_shear)() = nullptr;
};

// Takes the wall-clock stamp n (1 ... 33) of a reported iteration.
void time_stamp(int n);

// Whether the ranks may keep their own planes through a solve of `form`.
bool own_planes_suffice(const FlowForm& form);

// A run letter (W, D), or one time step of the transient morphology.
enum class Solve { Letter, Step };

// Runs the outer iterations of `form` up to iteration `last`: a steady run
// to convergence (or `last`), a transient run by time steps.  A run letter
// runs to iterGlobalMax and stops after a whole iteration when a signal
// asks it to; the transient morphology runs the one step last = Iter of its
// time step (and asks for a signal after the whole step itself).
void run_outer_iterations(const FlowForm& form, long last, Solve solve = Solve::Letter);

}  // namespace zefra
