// The stored bed changes of a steady run.  The file grows by one block per
// bed change; it is written whole under a temporary name each time, so that
// a run killed while writing leaves the blocks of before, never half a block.
#include "engine/output/bed_change_file.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/common/output_file.h"
#include "engine/common/run_account.h"
#include "engine/output/broken_fields.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"

namespace zefra {

bool write_bed_change()
{
    refuse_broken_fields(BedChangeFile);
    std::string earlier;
    if (std::FILE* in = std::fopen(BedChangeFile, "rb")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) earlier.append(buffer, got);
        std::fclose(in);
        // The closing line moves to the end of the grown file.
        const std::size_t end = earlier.rfind(BedChangeEndLine);
        if (end != std::string::npos) earlier.erase(end);
    }
    OutputFile out(BedChangeFile);
    if (!out.is_open()) return false;
    std::FILE* fp = out.get();
    std::fwrite(earlier.data(), 1, earlier.size(), fp);
    std::fprintf(fp, "T  %lf seconds\n\n", stime);
    const int sizes = std::min(lnumber, SizeCapacity - 1);
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            std::fprintf(fp, "a %4d %4d %9.6lf ", i, j, bedlevchange[0][i][j]);
            for (int l = 1; l <= sizes; ++l) std::fprintf(fp, "%5.3lf ", bedgrain[l][i][j]);
            std::fputc('\n', fp);
        }
    std::fputs("\n\n", fp);
    std::fprintf(fp, "%s\n", BedChangeEndLine);
    out.commit();
    account_file(BedChangeFile);
    return true;
}

}  // namespace zefra
