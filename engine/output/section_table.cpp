#include "engine/output/section_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/common/boogie.h"
#include "engine/common/dry_run.h"
#include "engine/common/output_file.h"
#include "engine/common/physics.h"
#include "engine/common/run_account.h"
#include "engine/grid/layers.h"
#include "engine/grid/multiblock.h"
#include "engine/output/broken_fields.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

// The sizes of a run with sediment (letter I has set it up), else none.
int sizes()
{
    return conc && FlagInitSedim == 1 ? std::min(lnumber, SizeCapacity - 1) : 0;
}

// Plan distance between two nodes.
double between(int i1, int j1, int i2, int j2)
{
    return std::hypot(xval[i2][j2] - xval[i1][j1], yval[i2][j2] - yval[i1][j1]);
}

std::string header()
{
    std::string h = "time_s,i,x_m,discharge_m3s,level_min_m,level_mean_m,level_max_m,max_depth_m,mean_depth_m,mean_speed_ms,froude,energy_level_m,bed_shear_pa";
    for (int l = 1; l <= sizes(); ++l) h += ",load_size" + std::to_string(l) + "_kgs";
    if (sizes() > 0) h += ",bed_change_m";
    return h + "\n";
}

void write_rows(std::FILE* fp)
{
    const Layers layers = flow_layers();
    const int jm = std::max(ynumber / 2, 1);
    double along = 0.0;
    for (int i = 1; i <= xnumber; ++i) {
        // A side block's sections count from its joint, where its first
        // row of cells meets the main block's edge.
        if (i > 1 && MBNo > 0 && ISkjotMB && ISkjotMB[i - 1] == 1) {
            const NodeIndex joint = cell_corner(i, std::min(jm + 1, ynumber), 0, 0);
            along = between(joint.i, joint.j, i, jm);
        } else if (i > 1) {
            along += between(i - 1, jm, i, jm);
        }
        // Nodes the start-up lowered to a shelf of the least depth are dry
        // ground in the grid file: the levels, depths and the hydraulic
        // depth count the water between the other nodes.
        const auto wet = [i](int j) { return BedAtStart[i][j] >= Surfaces[0][i][j] - 1e-6; };
        bool any_wet = false;
        for (int j = 1; j <= ynumber; ++j) any_wet = any_wet || wet(j);
        const auto counts = [&](int j) { return !any_wet || wet(j); };
        double q = 0.0, area = 0.0, width = 0.0;
        for (int j = 2; j <= ynumber; ++j) {
            const bool cell = counts(j - 1) && counts(j);
            if (cell) width += between(i, j - 1, i, j);
            for (int k = layers.first; k <= layers.last; ++k) {
                q += flow1[i][j][k] / WaterDensity;
                if (cell) area += m_ar_x[i][j][k];
            }
        }
        double low = 1e30, high = -1e30, sum = 0.0, change = 0.0, deepest = 0.0;
        int nodes = 0;
        for (int j = 1; j <= ynumber; ++j) {
            change += zval[i][j][1] - BedAtStart[i][j];
            if (!counts(j)) continue;
            const double h = zval[i][j][znumber];
            low = std::min(low, h);
            high = std::max(high, h);
            sum += h;
            ++nodes;
            deepest = std::max(deepest, h - zval[i][j][1]);
        }
        const double level = sum / std::max(nodes, 1), depth = area / std::max(width, 1e-10), speed = q / std::max(area, 1e-10);
        const double froude = speed / std::sqrt(Gravity * std::max(depth, 1e-10));
        // The bed shear of the columns on both sides of the node line.
        double shear = 0.0;
        int columns = 0;
        for (int c = std::max(i, 2); c <= std::min(i + 1, xnumber); ++c)
            for (int j = 2; j <= ynumber; ++j, ++columns) shear += bedshear[c][j];
        std::fprintf(fp, "%.6g,%d,%.4f,%.6g,%.4f,%.4f,%.4f,%.4f,%.4f,%.5f,%.4f,%.4f,%.5g", stime, i, along, q, low, level, high, deepest, depth, speed, froude,
                     level + speed * speed / (2.0 * Gravity), columns > 0 ? shear / columns : 0.0);
        // The load of each size through the node line, from the upwind cell.
        for (int l = 1; l <= sizes(); ++l) {
            double load = 0.0;
            for (int j = 2; j <= ynumber; ++j)
                for (int k = layers.first; k <= layers.last; ++k) {
                    const double f = flow1[i][j][k] / WaterDensity;
                    const int upwind = f >= 0.0 ? i : std::min(i + 1, xnumber + 1);
                    load += f * conc[l][upwind][j][k];
                }
            std::fprintf(fp, ",%.6g", load * WaterDensity * density);
        }
        if (sizes() > 0) std::fprintf(fp, ",%.6f", change / ynumber);
        std::fprintf(fp, "\n");
    }
}

}  // namespace

void start_section_table()
{
    std::FILE* fp = open_for_writing(SectionTableFile, "w");
    if (!fp) log_and_end(-3, "Cannot open file '%s'\n", SectionTableFile);
    std::fputs(header().c_str(), fp);
    close_appended(fp, SectionTableFile);
}

void write_section_table(bool append)
{
    refuse_broken_fields(SectionTableFile);
    if (append) {
        std::FILE* fp = open_for_writing(SectionTableFile, "a");
        if (!fp) log_and_end(-3, "Cannot open file '%s'\n", SectionTableFile);
        write_rows(fp);
        close_appended(fp, SectionTableFile);
    } else {
        OutputFile out(SectionTableFile);
        if (!out.is_open()) log_and_end(-3, "Cannot open file '%s'\n", SectionTableFile);
        std::fputs(header().c_str(), out.get());
        write_rows(out.get());
        out.commit();
    }
    account_file(SectionTableFile);
}

}  // namespace zefra
