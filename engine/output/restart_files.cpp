// Restart files of the concentrations, the bed layers and the water-quality
// components, in "%e" (seven significant digits, what a restart gets back).
// Each file is written under a temporary name and renamed when complete.
#include "engine/output/restart_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/common/output_file.h"
#include "engine/common/run_account.h"
#include "engine/common/status.h"
#include "engine/input/restart_files.h"
#include "engine/output/broken_fields.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

int sizes()
{
    return std::min(lnumber, SizeCapacity - 1);
}

// The mark of one write: conres.new and fracres.new carry the same one in
// their closing lines, so that a reader can tell a pair of one write from a
// new file beside an old one (a run killed between the two renames).
std::string write_mark()
{
    char mark[96];
    std::snprintf(mark, sizeof mark, "%ld-%lld-%ld-%.9g", static_cast<long>(::getpid()), static_cast<long long>(std::time(nullptr)), ++RestartWrites,
                  stime);
    return mark;
}

// Writes the cell records k = 2 ... z of every column, `values` numbers each.
template <class Value>
void write_cells(std::FILE* fp, int values, const std::string& mark, Value value)
{
    std::fputs(CellRestartHeader, fp);
    for (int i = 1; i <= xnumber + 1; ++i)
        for (int j = 1; j <= ynumber + 1; ++j)
            for (int k = 2; k <= znumber; ++k) {
                std::fprintf(fp, "%d %d %d ", i, j, k);
                for (int n = 0; n < values; ++n) std::fprintf(fp, "%e ", value(n, i, j, k));
                std::fputc('\n', fp);
            }
    std::fprintf(fp, "%s %s\n", RestartEndLine, mark.c_str());
}

// Creates `name`, writes it with `body` (under a temporary name, renamed
// when complete) and reports a file that cannot be opened in mc_message; a
// write error ends the run with status -3.
template <class Body>
int write_file(const char* name, const char* open_failure, Body body)
{
    OutputFile out(name);
    if (!out.is_open()) {
        set_status(mc_message, open_failure);
        return 1;
    }
    body(out.get());
    out.commit();
    account_file(name);
    return 0;
}

}  // namespace

int write_component_restart()
{
    refuse_broken_fields("compres.new");
    return write_file("compres.new", "cannot open file 'compres.t' ", [](std::FILE* fp) {
        write_cells(fp, NoComponents, write_mark(), [](int m, int i, int j, int k) { return comp[m][i][j][k]; });
    });
}

const char* restart_file_names()
{
    return NoComponents >= 1 ? "compres.new" : "conres.new and fracres.new";
}

int writeConRes()
{
    if (NoComponents >= 1) return write_component_restart();
    refuse_broken_fields("conres.new");
    const int values = sizes() + 1;
    const std::string mark = write_mark();
    if (write_file("conres.new", "cannot open file 'conres.t' ", [values, &mark](std::FILE* fp) {
            write_cells(fp, values, mark, [](int l, int i, int j, int k) { return conc[l][i][j][k]; });
        }) != 0)
        return 1;
    return write_file("fracres.new", "cannot open file 'fracres.new' ", [values, &mark](std::FILE* fp) {
        std::fputs(BedRestartHeader, fp);
        for (int i = 1; i <= xnumber + 1; ++i)
            for (int j = 1; j <= ynumber + 1; ++j) {
                std::fprintf(fp, "%d %d ", i, j);
                for (int l = 0; l < values; ++l) std::fprintf(fp, "%e ", bedgrain[l][i][j]);
                for (int l = 0; l < values; ++l) std::fprintf(fp, "%e ", BedGrainOriginal[l][i][j]);
                std::fputc('\n', fp);
            }
        std::fprintf(fp, "%s %s\n", RestartEndLine, mark.c_str());
    });
}

}  // namespace zefra
