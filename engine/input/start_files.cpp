// The optional files of the flow start-up: the bed roughness of single
// columns and the velocities of the inflow cells.
#include "engine/input/start_files.h"

#include "engine/input/text_scanner.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"

namespace zefra {

// File `bedrough`: "B i j ks" lines give the bed roughness of single columns.
void read_bed_roughness(Boogie& log)
{
    TextScanner file("bedrough");
    if (!file) {
        log.print("Did not use file 'bedrough'\n");
        return;
    }
    int count = 0;
    const long limit = 20L * xnumber * ynumber;
    for (long taken = 0; taken < limit; ++taken) {
        const int c = file.get();
        if (c == EOF) break;
        if (c != 'B') continue;
        int i, j;
        double ks;
        if (file.scan("%d %d", &i, &j) != 2 || file.scan("%lf\n", &ks) != 1) continue;
        if (i > 1 && i <= xnumber && j > 1 && j <= ynumber) {
            Xks[i][j] = ks;
            ++count;
        }
    }
    log.print("Have read %d roughness points from file 'bedrough'\n", count);
}

// File `innflow`: velocities (E) or velocities with k and epsilon (D) of the
// inflow cells.
void read_inflow_profile(Boogie& log)
{
    TextScanner file("innflow");
    if (!file) {
        log.print("File 'innflow' not used      \n");
        return;
    }
    int count = 0;
    const long limit = 10L * ynumber * znumber;
    for (long taken = 0; taken < limit; ++taken) {
        const int c = file.get();
        if (c == EOF) break;
        if (c != 'E' && c != 'D') continue;
        int j, k;
        double u, v, w, kin = 0.0, eps = 0.0;
        if (file.scan("%d%d", &j, &k) != 2) continue;
        const bool complete = c == 'E' ? file.scan("%lf %lf %lf\n", &u, &v, &w) == 3
                                       : file.scan("%lf %lf %lf %lf %lf\n", &u, &v, &w, &kin, &eps) == 5;
        if (!complete || j <= 1 || j > ynumber || k <= 1 || k > znumber) continue;
        xvel[1][j][k] = u;
        yvel[1][j][k] = v;
        zvel[1][j][k] = w;
        if (c == 'D') {
            kinen[1][j][k] = kin;
            epsilon[1][j][k] = eps;
        }
        ++count;
    }
    log.print("Have read %d velocity data sets from file 'innflow'\n", count);
    const int cells = (ynumber - 1) * (znumber - 1);
    if (count > cells) log.print("Warning: Too many data sets in 'innflow' file\n");
    if (count < cells) log.print("Warning: Fewer data in 'innflow' file than cells in the cross-section\n");
}

}  // namespace zefra
