// The optional files of the flow start-up: the bed roughness of single
// columns and the velocities of the inflow cells.
#include "engine/input/start_files.h"

#include <cstring>

#include "engine/input/text_scanner.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"

namespace zefra {

namespace {

// Calls take(c) for every record of the file that starts with one of the
// `letters`, looking at no more than `limit` characters; returns the number
// of records taken (take returns whether it took one).
template <class Take>
int records(TextScanner& file, long limit, const char* letters, Take take)
{
    int count = 0;
    for (long looked = 0; looked < limit; ++looked) {
        const int c = file.get();
        if (c == EOF) break;
        if (c != 0 && std::strchr(letters, c) && take(c)) ++count;
    }
    return count;
}

}  // namespace

// File `bedrough`: "B i j ks" lines give the bed roughness of single columns.
void read_bed_roughness(Boogie& log)
{
    TextScanner file("bedrough");
    if (!file) {
        log.print("Did not use file 'bedrough'\n");
        return;
    }
    const int count = records(file, 20L * xnumber * ynumber, "B", [&file](int) {
        int i, j;
        double ks;
        if (file.scan("%d %d", &i, &j) != 2 || file.scan("%lf\n", &ks) != 1) return false;
        if (i <= 1 || i > xnumber || j <= 1 || j > ynumber) return false;
        Xks[i][j] = ks;
        return true;
    });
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
    const int count = records(file, 10L * ynumber * znumber, "ED", [&file](int c) {
        int j, k;
        double u, v, w, kin = 0.0, eps = 0.0;
        if (file.scan("%d%d", &j, &k) != 2) return false;
        const bool complete = c == 'E' ? file.scan("%lf %lf %lf\n", &u, &v, &w) == 3
                                       : file.scan("%lf %lf %lf %lf %lf\n", &u, &v, &w, &kin, &eps) == 5;
        if (!complete || j <= 1 || j > ynumber || k <= 1 || k > znumber) return false;
        xvel[1][j][k] = u;
        yvel[1][j][k] = v;
        zvel[1][j][k] = w;
        if (c == 'D') {
            kinen[1][j][k] = kin;
            epsilon[1][j][k] = eps;
        }
        return true;
    });
    log.print("Have read %d velocity data sets from file 'innflow'\n", count);
    const int cells = (ynumber - 1) * (znumber - 1);
    if (count > cells) log.print("Warning: Too many data sets in 'innflow' file\n");
    if (count < cells) log.print("Warning: Fewer data in 'innflow' file than cells in the cross-section\n");
}

}  // namespace zefra
