// The pressure forces on the out-blocks, from the pressure of the cells
// around each box.
#include "engine/output/force_log.h"

#include <cstdio>

#include "engine/common/dry_run.h"
#include "engine/common/output_file.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"
#include "engine/output/broken_fields.h"
#include "engine/state/fields.h"
#include "engine/state/state_tables.h"

namespace zefra {

void write_forces(Layers layers)
{
    refuse_broken_fields(ForceLogFile);
    std::FILE* fp = open_for_writing(ForceLogFile, "a");
    if (!fp) {
        set_status(mc_message, "cannot open file 'forcelog' ");
        end_run(-3);
    }
    for (int n = 1; n <= OutBlockNo; ++n) {
        const OutBlockRecord& b = OutBlock[n];
        // Only the layers of the box that lie within the given layers are summed.
        const Layers box = box_layers(b.k1, b.k2, layers);
        double force[2] = {0.0, 0.0};
        // c picks the x or the y component of the face normals, giving force[0] and force[1].
        for (int c = 0; c < 2; ++c) {
            // The cell before the box (j1-1) pushes with a plus sign and the cell after it (j2+1)
            // with a minus sign, the area and normal being taken at j1-1 and j2; the x faces below
            // follow the same pattern with i.
            for (int i = b.i1; i <= b.i2; ++i)
                for (int k = box.first; k <= box.last; ++k)
                    force[c] += Pres[i][b.j1 - 1][k] * m_ar_y[i][b.j1 - 1][k] * m_vec_y[i][b.j1 - 1][c] -
                                Pres[i][b.j2 + 1][k] * m_ar_y[i][b.j2][k] * m_vec_y[i][b.j2][c];
            for (int j = b.j1; j <= b.j2; ++j)
                for (int k = box.first; k <= box.last; ++k)
                    force[c] += Pres[b.i1 - 1][j][k] * m_ar_x[b.i1 - 1][j][k] * m_vec_x[b.i1 - 1][j][c] -
                                Pres[b.i2 + 1][j][k] * m_ar_x[b.i2][j][k] * m_vec_x[b.i2][j][c];
        }
        std::fprintf(fp, "Forces on block %d : %lg, %lg N in x and y direction\n", n, force[0], force[1]);
    }
    // The file is opened in append mode, so every call adds its lines after those of earlier
    // calls.
    close_appended(fp, ForceLogFile);
}

}  // namespace zefra
