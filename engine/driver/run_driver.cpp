// Initial: the start-up sequence (control file, grid, initial surface, block
// connection, flow start-up, time series) and then the run-command loop, which
// executes the letters of the F 2 string IterF2 times.
#include "engine/common/arith.h"
#include "engine/common/boogie.h"
#include "engine/common/interrupt.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/driver/entry.h"
#include "engine/driver/rank_support.h"
#include "engine/flow2d/run_flow.h"
#include "engine/flow2d/water_solve_2d.h"
#include "engine/flow3d/coefficients.h"
#include "engine/flow3d/water_solve.h"
#include "engine/grid/multiblock.h"
#include "engine/grid/ranks.h"
#include "engine/input/control_reader.h"
#include "engine/input/rating_file.h"
#include "engine/input/result_file.h"
#include "engine/input/time_series.h"
#include "engine/input/xcyc_file.h"
#include "engine/output/section_table.h"
#include "engine/output/sprintflow.h"
#include "engine/quality/components.h"
#include "engine/sediment/bed_change.h"
#include "engine/sediment/bed_concentration.h"
#include "engine/sediment/morphology.h"
#include "engine/sediment/sediment_coefficients.h"
#include "engine/sediment/sediment_setup.h"
#include "engine/startup/bank_overtopping.h"
#include "engine/startup/flow_startup.h"
#include "engine/startup/initial_surface.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_output.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_surface.h"
#include "engine/turbulence/turbulence_models.h"

namespace zefra {

namespace {

// Raises a run-state flag around one call, so a host can tell what runs.
template <class Call>
void flagged(int& flag, Call call)
{
    flag = 1;
    call();
    flag = 0;
}

enum class Next { Letter, EndLoop };

// Letter S: the morphology driver chosen by FlagTSC (any other value computes
// nothing).  The loop ends when there is no concentration field or when the
// computation reported an error.
Next sediment_letter()
{
    gFlagSedim = 1;
    FlagSedimDial = 0;
    switch (FlagTSC) {
    case 0: morphology(); break;
    case 1: morphology_tsc(); break;
    case 2: morphology2_tsc(); break;
    default: break;
    }
    if (!conc) return Next::EndLoop;  // gFlagSedim stays 1
    gFlagSedim = 0;
    return FlagErrorBreak == 1 ? Next::EndLoop : Next::Letter;
}

// Whether a character of the run string acts in this pass: R only in passes 1
// and 2, V only with an open water surface; characters without an action are
// passed over.
bool acts(char letter, int pass)
{
    switch (letter) {
    case 'A': case 'B': case 'D': case 'I': case 'M': case 'Q': case 'S': case 'W': case 'X': return true;
    case 'R': return pass <= 2;
    case 'V': return FlagRoof != 0;
    default: return false;
    }
}

Next execute(char letter)
{
    switch (letter) {
    case 'A':
        account_letter_a();
        end_run(0);
    case 'B':
        bedchange();
        if (TimeStep <= TransientTimeStepLimit) write_section_table(false);
        break;
    case 'D':
        flagged(gFlagFlow, WaterSolve2D);
        write_section_table(TimeStep > TransientTimeStepLimit);
        break;
    case 'I':
        FlagInitSedim = 1;
        flagged(gFlagSedim, [] {
            eddy_viscosity_to_diff();
            bedslope_corr();
            coeffe_setup();
            coeffe_setup2();
            suspinit();
        });
        break;
    case 'M': flagged(gFlagWriteR, sprintflow); break;
    case 'Q': flagged(gFlagComp, Components); break;
    case 'R':
        // On MPI ranks the first rank alone writes the result file: the
        // others read it once its write of an earlier letter is done.
        ranks_meet();
        flagged(gFlagRead, readres);
        break;
    case 'S': {
        const Next next = sediment_letter();
        // The loads of a steady sediment computation through every section.
        if (TimeStep <= TransientTimeStepLimit && FlagTSC == 0 && conc) write_section_table(false);
        return next;
    }
    case 'V': renew_levels(); break;
    case 'W':
        flagged(gFlagFlow, solve_flow);
        write_section_table(TimeStep > TransientTimeStepLimit);
        break;
    case 'X': ReadXCYC(); break;
    default: break;
    }
    return Next::Letter;
}

// Whether a run letter acts after the letter n of pass `pass`.
bool acts_after(int pass, int n)
{
    for (int p = pass; p <= IterF2; ++p)
        for (int m = p == pass ? n + 1 : 0; m < RunLettersExecuted; ++m)
            if (acts(run[m], p)) return true;
    return false;
}

// The first run letter that acts (0 when none does).
char first_acting_letter()
{
    for (int pass = 1; pass <= IterF2; ++pass)
        for (int n = 0; n < RunLettersExecuted; ++n)
            if (acts(run[n], pass)) return run[n];
    return 0;
}

// A signal that came while a letter without iterations ran (or during the
// last iteration's results) stops the run before the next letter, or at the
// end of the loop: the files finished after it were not kept, so the run
// does not end as a normal one.
// Returns the letter executed last (0 when none was).
char execute_letters()
{
    char done = 0;
    for (int pass = 1; pass <= IterF2; ++pass)
        for (int n = 0; n < RunLettersExecuted; ++n) {
            const char letter = run[n];
            if (!acts(letter, pass)) continue;
            // A start-up on the ranks' own planes goes on into a flow; any
            // other letter takes the whole arrays.
            if (letter != 'W') end_start_on_own_planes();
            // On MPI ranks all of them stop before the same letter.
            if (any_rank_interrupted()) {
                end_start_on_own_planes();
                end_interrupted_between(done, letter);
            }
            if (run_letter_observer) run_letter_observer(letter, pass);
            LastLetterOfRun = !acts_after(pass, n);
            const Next next = execute(letter);
            done = letter;
            if (next == Next::EndLoop) return done;
        }
    return done;
}

void run_command_loop()
{
    refuse_what_ranks_cannot_run();
    const char done = execute_letters();
    end_start_on_own_planes();
    if (any_rank_interrupted()) end_interrupted_between(done, 0);
    log_rank_memory();
}

}  // namespace

bool start_case()
{
    // On MPI ranks, a run that begins with a steady 3D flow which keeps each
    // rank to its own planes starts on those planes as well: no rank takes
    // the memory of the whole river's cells.
    if (FlagRoof != 0 && Flag2Dim == 0 && first_acting_letter() == 'W' && water_solve_keeps_own_planes() && !stored_bed_changes())
        start_on_own_planes();
    if (FlagRoof != 0)
        initial();
    else
        initial_tunnel();
    MultiBlockInit();
    smetric();
    startup();
    gFlagInit = 1;
    // The bed the flow starts on; the border ring keeps the grid file's.
    for (int i = 0; i <= xnumber + 1; ++i)
        for (int j = 0; j <= ynumber + 1; ++j)
            BedAtStart[i][j] = i >= 1 && i <= xnumber && j >= 1 && j <= ynumber ? zval[i][j][1] : Surfaces[0][i][j];
    if (TimeStep > TransientTimeStepLimit && ReadTimes() != 0) return false;
    if (TimeStep > TransientTimeStepLimit && DownstreamEnd == 3) read_rating();
    return true;
}

void Initial()
{
    kread();
    if (!start_case()) return;
    run_command_loop();
    if (FlagRoof != 0) report_water_above_banks();
    // A bed moved after the last plot (letter B after the flow of the last
    // pass, the last steps of a transient morphology) is written as well:
    // the run's final bed is in a plot file.
    if (BedMovedSincePlot && FlagInterpolVal >= 8 && FlagInterpolVal <= 12) {
        log_append("The bed moved after the last plot file: the plot file of the final bed is written\n");
        sprintflow();
    }
}

}  // namespace zefra
