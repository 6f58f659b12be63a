// The inactive bed layer along the channel at the end of a transient
// morphology run: its thickness and grain fractions against the distance
// along the middle row, for a plot of how the bed has sorted.
#include "engine/output/bed_profile_file.h"

#include <algorithm>
#include <cstdio>

#include "engine/common/output_file.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"
#include "engine/output/broken_fields.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"

namespace zefra {

void write_bed_profile()
{
    refuse_broken_fields(BedProfileFile);
    OutputFile out(BedProfileFile);
    if (!out.is_open()) {
        set_status(mc_message, "cannot open file 'bedfrac.new' ");
        end_run(-3);
    }
    const int j = ynumber / 2 + 1, sizes = std::min(lnumber, SizeCapacity - 1);
    for (int i = 2; i <= xnumber; ++i) {
        std::fprintf(out.get(), "%d %lf", i, xval[i][j]);
        for (int l = 0; l <= sizes; ++l) std::fprintf(out.get(), " %lf", BedGrainOriginal[l][i][j]);
        std::fprintf(out.get(), "\n");
    }
    out.commit();
    account_file(BedProfileFile);
}

}  // namespace zefra
