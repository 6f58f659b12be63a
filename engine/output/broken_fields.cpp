// The check of the fields before results are written.
#include "engine/output/broken_fields.h"

#include <algorithm>
#include <cmath>

#include "engine/common/boogie.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

// Where the first value that is no number was found; k stays -1 for a plan field, which makes
// refuse_broken_fields name a column instead of a cell.
struct Broken {
    const char* field = nullptr;
    int n = -1, i = 0, j = 0, k = 0;  // n: size or component, -1 for a field of its own
};

// The first value that is no number over the cells a result holds: i and j
// from the inflow and side ghosts to the last plane, k over the water cells
// (or the given range).
bool scan3(const Field3& f, const char* name, int n, int k1, int k2, Broken& b)
{
    // A field that is not allocated is passed over as holding nothing wrong.
    if (!f) return false;
    // The ranges are cut to both the grid and the field's own extents, so a smaller field is read
    // only within its size: with xnumber 10 and extent(0) 8, i runs from 1 to 7.
    const int i2 = std::min(xnumber + 1, f.extent(0) - 1), j2 = std::min(ynumber + 1, f.extent(1) - 1);
    const int k_last = std::min(k2, f.extent(2) - 1);
    for (int i = 1; i <= i2; ++i)
        for (int j = 1; j <= j2; ++j) {
            const double* row = f.row(i, j);
            for (int k = k1; k <= k_last; ++k)
                if (!std::isfinite(row[k])) {
                    // The scan stops at the first value found, so only one place is reported.
                    b = {name, n, i, j, k};
                    return true;
                }
        }
    return false;
}

bool scan2(const Field2& f, const char* name, int n, Broken& b)
{
    if (!f) return false;
    const int i2 = std::min(xnumber + 1, f.extent(0) - 1), j2 = std::min(ynumber + 1, f.extent(1) - 1);
    for (int i = 1; i <= i2; ++i)
        for (int j = 1; j <= j2; ++j)
            if (!std::isfinite(f[i][j])) {
                b = {name, n, i, j, -1};
                return true;
            }
    return false;
}

// Each component n below count, cut to the field's first extent, is scanned over the layers 2 to
// znumber.
bool scan4(const Field4& f, const char* name, int count, Broken& b)
{
    if (!f) return false;
    for (int n = 0; n < std::min(count, f.extent(0)); ++n)
        if (scan3(f[n], name, n, 2, znumber, b)) return true;
    return false;
}

bool find_broken(Broken& b)
{
    const int z = znumber;
    // The fields are searched in a fixed order (flow, grid levels, concentrations, bed layers, bed
    // change, water quality), and the first one found in that order is the one reported.
    for (auto [field, name] : {std::pair{&xvel, "the velocity u"}, std::pair{&yvel, "the velocity v"}, std::pair{&zvel, "the velocity w"},
                               std::pair{&Pres, "the pressure"}, std::pair{&kinen, "k"}, std::pair{&epsilon, "epsilon"}})
        if (scan3(*field, name, -1, 2, z, b)) return true;
    if (scan3(zval, "the grid level", -1, 1, z, b)) return true;
    // The number of sizes is one more than the capped lnumber, because sizes are counted from 0:
    // lnumber 3 below the capacity gives the sizes 0 to 3.
    const int sizes = std::min(lnumber, SizeCapacity - 1) + 1;
    if (scan4(conc, "the concentration of size", sizes, b)) return true;
    if (bedgrain)
        for (int l = 0; l < std::min(sizes, bedgrain.extent(0)); ++l)
            if (scan2(bedgrain[l], "the active bed layer of size", l, b)) return true;
    if (BedGrainOriginal)
        for (int l = 0; l < std::min(sizes, BedGrainOriginal.extent(0)); ++l)
            if (scan2(BedGrainOriginal[l], "the inactive bed layer of size", l, b)) return true;
    if (bedlevchange && scan2(bedlevchange[0], "the bed change", -1, b)) return true;
    return scan4(comp, "the water-quality component", NoComponents, b);
}

}  // namespace

void refuse_broken_fields(const char* file)
{
    Broken b;
    // When every scanned value is finite, the caller goes on and writes its file.
    if (!find_broken(b)) return;
    char what[160];
    if (b.n >= 0)
        std::snprintf(what, sizeof what, "%s %d", b.field, b.n);
    else
        std::snprintf(what, sizeof what, "%s", b.field);
    // A three-dimensional field names the cell (i,j,k), a plan field only the column (i,j).
    if (b.k >= 0)
        log_and_end(1, "Solution diverged: %s is no number at cell (%d,%d,%d); '%s' is not written\n", what, b.i, b.j, b.k, file);
    log_and_end(1, "Solution diverged: %s is no number at column (%d,%d); '%s' is not written\n", what, b.i, b.j, file);
}

}  // namespace zefra
