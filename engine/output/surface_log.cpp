// The levels of the transient free surface, appended after every move, so
// that the rise and fall of the surface can be followed through the run
// without a plot file per time step.
#include "engine/output/surface_log.h"

#include <algorithm>
#include <cstdio>

#include "engine/common/boogie.h"
#include "engine/common/dry_run.h"
#include "engine/common/output_file.h"
#include "engine/output/broken_fields.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"

namespace zefra {

void write_surface_log()
{
    refuse_broken_fields(SurfaceLogFile);
    std::FILE* fp = open_for_writing(SurfaceLogFile, Iter == 1 ? "w" : "a");
    if (!fp) log_and_end(-3, "Cannot open file 'surflog'\n");
    const int z = znumber, line = std::max(xnumber / 2, 1), middle = std::max(ynumber / 2, 1);
    for (int j = 1; j <= ynumber; ++j) std::fprintf(fp, "WL(%d,%d) = %e\n", line, j, zval[line][j][z]);
    for (int i = 1; i <= xnumber; ++i) std::fprintf(fp, "WL(%d,%d) = %e\n", i, middle, zval[i][middle][z]);
    close_appended(fp, SurfaceLogFile);
}

}  // namespace zefra
