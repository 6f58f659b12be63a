// Lines of `timeo`: "%10.4e " with the time, then "%10.6e " for each point
// that writes a value in that kind of line.  Each line is appended after its
// time step, so the values belong to the time written in front of them.
#include "engine/output/timeo_file.h"

#include <cstdio>

#include "engine/common/dry_run.h"
#include "engine/common/output_file.h"
#include "engine/common/physics.h"
#include "engine/grid/layers.h"
#include "engine/output/broken_fields.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_tables.h"

namespace zefra {

namespace {

constexpr double Tiny = 1e-30;

// The discharge (m3/s) through the cross-section on node line i, over the
// layers the run's flow lives on.
double section_discharge(int i)
{
    const Layers layers = flow_layers();
    double q = 0.0;
    for (int j = 2; j <= ynumber; ++j)
        for (int k = layers.first; k <= layers.last; ++k) q += flow1[i][j][k];
    return q / WaterDensity;
}

// Value of one print point in a flow or morphology line; false for letters
// that write nothing there.
bool flow_value(const TimePrintPoint& p, TimeoLine kind, double& value)
{
    switch (p.letter) {
    case 'u': value = xvel[p.i][p.j][p.k]; return true;
    case 'v': value = yvel[p.i][p.j][p.k]; return true;
    case 'w': value = zvel[p.i][p.j][p.k]; return true;
    case 'p': value = Pres[p.i][p.j][p.k]; return true;
    case 'k': value = kinen[p.i][p.j][p.k]; return true;
    case 'e': value = epsilon[p.i][p.j][p.k]; return true;
    case 'd': value = diff[p.i][p.j][p.k]; return true;
    case 'z': value = zval[p.i][p.j][p.k]; return true;
    case 'f': value = section_discharge(p.i); return true;
    case 'c':
        if (!conc) return false;
        value = conc[p.index][p.i][p.j][p.k];
        return true;
    case 't':
        if (kind != TimeoLine::Flow || !temp) return false;
        value = temp[p.i][p.j][p.k];
        return true;
    default: return false;
    }
}

// Value of a print point in a component line; false for the letters of the
// flow lines and for an index that names no component.
bool component_value(const TimePrintPoint& p, double& value)
{
    if (p.index < 0 || p.index >= NoComponents) return false;
    switch (p.letter) {
    case 'q': value = comp[p.index][p.i][p.j][p.k]; return true;
    case 'Q': value = section_mean(p.index, p.i); return true;
    case 'L': value = column_mean(p.index, p.i, p.j); return true;
    default: return false;
    }
}

// Appends the line of print request `active` (none when negative), taking
// each point's value from value(point, value).
template <class Value>
bool append_line(int active, Value value)
{
    refuse_broken_fields(TimeSeriesOutputFile);
    std::FILE* fp = open_for_writing(TimeSeriesOutputFile, "a");
    if (!fp) return false;
    std::fprintf(fp, "%10.4e ", stime);
    if (active >= 0)
        for (int n = 0; n < TimePrint[active].count; ++n) {
            double v;
            if (value(TimePrint[active].points[n], v)) std::fprintf(fp, "%10.6e ", v);
        }
    std::fprintf(fp, "\n");
    close_appended(fp, TimeSeriesOutputFile);
    return true;
}

}  // namespace

bool create_timeo()
{
    std::FILE* fp = open_for_writing(TimeSeriesOutputFile, "w");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

int active_print_request()
{
    for (int n = 0; n < TimePrintNo; ++n)
        if (TimePrint[n].start < stime && TimePrint[n].end > stime) return n;
    return -1;
}

bool append_timeo_line(TimeoLine kind)
{
    int active = active_print_request();
    if (active < 0 && kind == TimeoLine::Flow) active = TimePrintNo - 1;
    return append_line(active, [kind](const TimePrintPoint& p, double& v) { return flow_value(p, kind, v); });
}

bool append_component_timeo_line()
{
    int active = active_print_request();
    if (active < 0) active = TimePrintNo - 1;
    return append_line(active, component_value);
}

double section_mean(int m, int i)
{
    double weighted = 0.0, weights = 0.0;
    for (int j = 2; j <= ynumber; ++j)
        for (int k = 2; k <= znumber; ++k) {
            const double w = m_armap[i][j] * m_dist_z[i][j][k];
            weighted += w * comp[m][i][j][k];
            weights += w;
        }
    return weighted / (weights + Tiny);
}

double column_mean(int m, int i, int j)
{
    double weighted = 0.0, weights = 0.0;
    for (int k = 2; k <= znumber; ++k) {
        weighted += m_dist_z[i][j][k] * comp[m][i][j][k];
        weights += m_dist_z[i][j][k];
    }
    return weighted / (weights + Tiny);
}

}  // namespace zefra
