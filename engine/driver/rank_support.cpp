#include "engine/driver/rank_support.h"

#include <cstdio>

#include "engine/common/arith.h"
#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/grid/layers.h"
#include "engine/grid/ranks.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_surface.h"
#include "engine/state/state_tables.h"
#include "engine/state/state_turbulence.h"

namespace zefra {

namespace {

// Each rank's stencils reach this many planes beyond its own on both sides,
// and a surface move takes one node line more from the neighbour below.
constexpr int PlanesPerRank = HeldPlanes + 1;

// The letters that compute or read something (any other letter of F 2 does
// nothing), less W, M, A, I, S, B, Q, R, V and X: the depth-averaged flow.
bool letter_not_on_ranks(char letter)
{
    return letter == 'D';
}

}  // namespace

std::string not_on_ranks()
{
    if (rank_count() < 2) return "";
    char text[240];
    for (int n = 0; n < RunLettersExecuted; ++n)
        if (letter_not_on_ranks(run[n])) {
            std::snprintf(text, sizeof text, "run letter %c (only W, M, A, I, S, B, Q, R, V and X run on ranks)", run[n]);
            return text;
        }
    if (flow_layers().column()) return "the depth-averaged solver (F 44)";
    // A grid with side blocks is computed whole on every rank.
    if (on_ranks() && (xnumber - 1) / rank_count() < PlanesPerRank) {
        std::snprintf(text, sizeof text, "%d ranks on %d cross-sections of cells: each rank needs at least %d", rank_count(), xnumber - 1,
                      PlanesPerRank);
        return text;
    }
    return "";
}

void refuse_what_ranks_cannot_run()
{
    const std::string what = not_on_ranks();
    if (what.empty()) return;
    account_step("stopped before the first run letter: not on MPI ranks yet");
    log_and_end(1, "Not on MPI ranks yet: %s. Run this case on one rank (without mpirun, or mpirun -np 1)\n", what.c_str());
}

}  // namespace zefra
