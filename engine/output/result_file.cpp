// The result file `result`: the whole flow field as text, one line per cell
// including the boundary layers, so that a later run can start from it
// (letter R) or compute sediment on it.
#include "engine/output/result_file.h"

#include <cstdio>

#include "engine/common/output_file.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"
#include "engine/input/result_file.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_turbulence.h"

namespace zefra {

namespace {

double written(double value)
{
    return value < 1e-30 ? 0.0 : value;
}

// The water-quality components follow the flow, one line per cell in the
// same order: "Q i j k n" and the n concentrations.  Readers that do not know
// these lines pass over them (Q starts no record of the flow).
void write_component_lines(std::FILE* fp)
{
    if (NoComponents <= 0 || !comp) return;
    for (int i = 1; i <= xnumber + 1; ++i)
        for (int j = 1; j <= ynumber + 1; ++j)
            for (int k = 0; k <= znumber + 1; ++k) {
                std::fprintf(fp, "Q %2d %2d %2d %d", i, j, k, NoComponents);
                for (int m = 0; m < NoComponents; ++m) std::fprintf(fp, " %14.8e", comp[m][i][j][k]);
                std::fprintf(fp, "\n");
            }
}

}  // namespace

void write_result_file()
{
    OutputFile out(ResultFileName);
    if (!out.is_open()) {
        set_status(mc_message, "cannot open file 'result' ");
        end_run(-3);
    }
    std::FILE* fp = out.get();
    std::fprintf(fp, "Results from ZEFRA - flow, iter = %ld\n", Iter);
    std::fprintf(fp, "Residuals: %lf %lf %lf %lf %lf %lf\n", MaxResidual[1], MaxResidual[2], MaxResidual[3], MaxResidual[4],
                 MaxResidual[5], MaxResidual[6]);
    std::fprintf(fp, "Roughness : %lf\n", XksWall);
    std::fprintf(fp, "C %d %d %d\n", xnumber, ynumber, znumber);
    std::fprintf(fp, " i  j  k    u    v    w    k   e   f1   f2   f3   p\n");
    for (int i = 1; i <= xnumber + 1; ++i)
        for (int j = 1; j <= ynumber + 1; ++j)
            for (int k = 0; k <= znumber + 1; ++k)
                std::fprintf(fp,
                             "G %2d %2d %2d %14.8e %14.8e %14.8e"
                             " %14.8e %14.8e %14.8e %14.8e"
                             " %14.8e %14.8e %14.8e\n",
                             i, j, k, xvel[i][j][k], yvel[i][j][k], zvel[i][j][k], written(kinen[i][j][k]), written(epsilon[i][j][k]),
                             gama[i][j][k], flow1[i][j][k], flow2[i][j][k], flow3[i][j][k], Pres[i][j][k]);
    write_component_lines(fp);
    out.commit();
    account_file(ResultFileName);
    set_status(mc_message, "have written result file  ");
}

}  // namespace zefra
