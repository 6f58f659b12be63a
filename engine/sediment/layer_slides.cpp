// Grains that slide with the bed.  A bed change moves sediment between
// neighbouring grid nodes when it lets a slope avalanche or smooths the bed
// (bed_change.cpp lists each move in BedSlides); the layers of the columns
// around the two nodes give and take it here, so that each size keeps its
// volume instead of the layers being rebuilt from the corner levels.
//
//      high node                       low node
//   ---o-----.                            the columns around it take the
//             `.  the columns around it     mixture on their active layer
//               `. give the top of their bed, active layer first
//                 `----------------o---
#include "engine/sediment/layer_slides.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/grid/multiblock.h"
#include "engine/sediment/morphology_fractions.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

int sizes()
{
    return std::min(lnumber, SizeCapacity - 1);
}

struct ColumnIndex {
    int i, j;
};

// The water columns around every grid node.
class ColumnsAtNodes {
public:
    ColumnsAtNodes() : at_(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2))
    {
        for (int i = 2; i <= xnumber; ++i)
            for (int j = 2; j <= ynumber; ++j) {
                if (OBlok[i][j][2] == 0) continue;
                for (int di = 0; di <= 1; ++di)
                    for (int dj = 0; dj <= 1; ++dj) {
                        const NodeIndex n = cell_corner(i, j, di, dj);
                        at_[index(n.i, n.j)].push_back({i, j});
                    }
            }
    }
    const std::vector<ColumnIndex>& operator()(int i, int j) const { return at_[index(i, j)]; }

private:
    static std::size_t index(int i, int j) { return static_cast<std::size_t>(i) * (ynumber + 2) + j; }
    std::vector<std::vector<ColumnIndex>> at_;
};

BedColumn layers_of(ColumnIndex c, int L)
{
    BedColumn b;
    b.active = bedgrain[0][c.i][c.j];
    b.inactive = BedGrainOriginal[0][c.i][c.j];
    for (int l = 1; l <= L; ++l) {
        b.f[l] = bedgrain[l][c.i][c.j];
        b.g[l] = BedGrainOriginal[l][c.i][c.j];
    }
    return b;
}

void store(ColumnIndex c, const BedColumn& b, int L)
{
    bedgrain[0][c.i][c.j] = b.active;
    BedGrainOriginal[0][c.i][c.j] = b.inactive;
    for (int l = 1; l <= L; ++l) {
        bedgrain[l][c.i][c.j] = b.f[l];
        BedGrainOriginal[l][c.i][c.j] = b.g[l];
    }
}

}  // namespace

void slide_layers()
{
    if (BedSlides.empty() || !bedgrain || !BedGrainOriginal) return;
    const int L = sizes();
    const double thickness = active_layer_thickness();
    const ColumnsAtNodes columns;
    for (const BedSlide& s : BedSlides) {
        // What the columns above give, m3 of bed per size.
        double moved[SizeCapacity] = {}, total = 0.0;
        for (const ColumnIndex c : columns(s.high_i, s.high_j)) {
            BedColumn b = layers_of(c, L);
            const double lost = 0.25 * s.drop;
            const double top = std::min(lost, b.active), below = std::min(lost - top, b.inactive);
            double change[SizeCapacity] = {};
            for (int l = 1; l <= L; ++l) {
                const double grains = b.f[l] * top + b.g[l] * below;
                change[l] = -grains;
                moved[l] += grains * m_armap[c.i][c.j];
                total += grains * m_armap[c.i][c.j];
            }
            update_layers(b, change, L, thickness);
            store(c, b, L);
        }
        if (total <= 0.0) continue;
        // The columns below share it by plan area: the same thickness each.
        double area = 0.0;
        for (const ColumnIndex c : columns(s.low_i, s.low_j)) area += m_armap[c.i][c.j];
        if (area <= 0.0) continue;
        for (const ColumnIndex c : columns(s.low_i, s.low_j)) {
            BedColumn b = layers_of(c, L);
            double change[SizeCapacity] = {};
            for (int l = 1; l <= L; ++l) change[l] = moved[l] / area;
            update_layers(b, change, L, thickness);
            store(c, b, L);
        }
    }
}

}  // namespace zefra
