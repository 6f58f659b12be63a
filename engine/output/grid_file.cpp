// The moved grid in the layout of the grid file, written under a temporary
// name and renamed when complete, so that a run killed while writing never
// leaves a grid half old and half new.
#include "engine/output/grid_file.h"

#include <cstdio>

#include "engine/common/output_file.h"
#include "engine/common/run_account.h"
#include "engine/output/broken_fields.h"
#include "engine/output/report_files.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_surface.h"

namespace zefra {

void writekoor()
{
    refuse_broken_fields("koordina.new");
    const bool open_surface = FlagRoof == 1;
    if (OutputFile out("koordina.new"); out.is_open()) {
        std::FILE* fp = out.get();
        for (int i = 1; i <= xnumber; ++i)
            for (int j = 1; j <= ynumber; ++j) {
                if (open_surface)
                    std::fprintf(fp, "%d %d %lf %lf %lf\n", i, j, xval[i][j], yval[i][j], zval[i][j][1]);
                else
                    std::fprintf(fp, "%d %d %lf %lf %lf %lf\n", i, j, xval[i][j], yval[i][j], zval[i][j][1], zval[i][j][znumber]);
            }
        out.commit();
        account_file("koordina.new");
    }
    if (FlagTFS == 1) write_koosurf();
}

}  // namespace zefra
