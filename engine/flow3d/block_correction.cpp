// Block correction: one additive correction per grid plane such that the
// summed equation of every plane is satisfied, the planes coupled in a
// one-dimensional tridiagonal system.  It removes the smooth error that the
// point and line solvers reduce only slowly (long channels).  Called by the
// outer iteration before solver sweeps, as blockcorr[Equation] asks, and by
// the sediment solvers before every Gauss-Seidel pass.
#include "engine/flow3d/block_correction.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/flow3d/linear_solvers.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"

namespace zefra {

namespace {

// The plane sums of one family and the work of their tridiagonal system.
struct PlaneSystem {
    std::vector<double> centre, low, high, residual, p, q;
    explicit PlaneSystem(int planes)
    {
        for (std::vector<double>* v : {&centre, &low, &high, &residual, &p, &q}) v->assign(static_cast<std::size_t>(planes) + 2, 0.0);
    }
};

// The index of cell (i, j, k) among the planes of a family.
inline int plane_of(Planes d, int i, int j, int k)
{
    return d == Planes::I ? i : (d == Planes::J ? j : k);
}

int plane_count(const DiscreteEquation& eq, Planes d)
{
    return d == Planes::I ? xnumber : (d == Planes::J ? ynumber : eq.layers.last);
}

// The corrections of the planes of family d over the rows j1 ... j2 (all rows
// for a full correction), left in s.q[first plane ... last plane].  The field
// is only read.  A coupling to a cell of the same plane stays out of the
// plane's central sum; a coupling across the border of the rows j1 ... j2
// belongs to another group, whose correction is not this one: it stays in.
void plane_corrections(const DiscreteEquation& eq, Planes d, int j1, int j2, PlaneSystem& s)
{
    const int x = xnumber, k1 = eq.layers.first, k2 = eq.layers.last;
    const bool vertical = !eq.layers.column();
    for (int i = 2; i <= x; ++i)
        for (int j = j1; j <= j2; ++j)
            for (int k = k1; k <= k2; ++k) {
                if (eq.held(i, j, k)) continue;
                const double hi_i = i != x ? eq.high_i[i][j][k] : 0.0, lo_i = i != 2 ? eq.low_i[i][j][k] : 0.0;
                const double hi_j = j != j2 ? eq.high_j[i][j][k] : 0.0, lo_j = j != j1 ? eq.low_j[i][j][k] : 0.0;
                const double hi_k = vertical && k != k2 ? eq.high_k[i][j][k] : 0.0, lo_k = vertical && k != k1 ? eq.low_k[i][j][k] : 0.0;
                double in_plane = 0.0, low = 0.0, high = 0.0;
                switch (d) {
                case Planes::I:
                    in_plane = hi_j + lo_j + hi_k + lo_k;
                    low = eq.low_i[i][j][k];
                    high = eq.high_i[i][j][k];
                    break;
                case Planes::J:
                    in_plane = hi_i + lo_i + hi_k + lo_k;
                    low = eq.low_j[i][j][k];
                    high = eq.high_j[i][j][k];
                    break;
                case Planes::K:
                    in_plane = hi_i + lo_i + hi_j + lo_j;
                    low = eq.low_k[i][j][k];
                    high = eq.high_k[i][j][k];
                    break;
                }
                const int m = plane_of(d, i, j, k);
                s.centre[m] += eq.centre[i][j][k] - in_plane;
                s.low[m] += low;
                s.high[m] += high;
                s.residual[m] += cell_residual(eq, i, j, k);
            }
    // The planes beyond the first and last take no correction.  A plane whose
    // sums vanish (no cell, or nothing coupling) gets none either.
    const int first = d == Planes::K ? k1 : 2, last = d == Planes::K ? k2 : plane_count(eq, d);
    const double negligible = eq.negligible;
    tridiagonal(
        first, last, 0.0, 0.0, s.p.data(), s.q.data(), [&s](int m) { return LineCell{s.low[m], s.high[m], s.centre[m], s.residual[m]}; },
        [negligible](double pivot) { return std::fabs(pivot) < negligible ? 1e30 : pivot; }, [&s](int m, double delta) { s.q[m] = delta; });
}

// Adds the plane corrections s.q to the solved cells of rows j1 ... j2.
void apply_corrections(const DiscreteEquation& eq, Planes d, int j1, int j2, const PlaneSystem& s)
{
    for (int i = 2; i <= xnumber; ++i)
        for (int j = j1; j <= j2; ++j)
            for (int k = eq.layers.first; k <= eq.layers.last; ++k)
                if (!eq.held(i, j, k)) eq.phi[i][j][k] += s.q[plane_of(d, i, j, k)];
}

}  // namespace

void block_correct(const DiscreteEquation& eq, std::initializer_list<Planes> families)
{
    for (Planes d : families) {
        if (d == Planes::K && eq.layers.column()) continue;
        PlaneSystem s(std::max({xnumber, ynumber, znumber}));
        plane_corrections(eq, d, 2, ynumber, s);
        apply_corrections(eq, d, 2, ynumber, s);
    }
}

void block_correct_rows(const DiscreteEquation& eq)
{
    const int groups = std::max(1, std::min(NoProcessesSolver, ynumber - 1));
    const int width = (ynumber - 1) / groups;
    // Made here: nothing allocates (or could throw) inside the region.
    std::vector<PlaneSystem> systems(static_cast<std::size_t>(groups), PlaneSystem(std::max({xnumber, ynumber, znumber})));
    auto rows = [groups, width](int g, int& j1, int& j2) {
        j1 = 2 + g * width;
        j2 = g == groups - 1 ? ynumber : j1 + width - 1;
    };
    // Every group sums its residuals before any group changes the field (the
    // sums read the rows next to the group's border); adding the corrections
    // is cheap and needs no threads.
#pragma omp parallel for num_threads(groups) schedule(static, 1)
    for (int g = 0; g < groups; ++g) {
        int j1, j2;
        rows(g, j1, j2);
        plane_corrections(eq, Planes::I, j1, j2, systems[g]);
    }
    for (int g = 0; g < groups; ++g) {
        int j1, j2;
        rows(g, j1, j2);
        apply_corrections(eq, Planes::I, j1, j2, systems[g]);
    }
}

void block_correct_flow(const DiscreteEquation& eq, int equation)
{
    if (equation == 6) return;
    const int mode = blockcorr[equation];
    if (eq.second || MBNo > 0) {
        block_correct(eq, {Planes::I, Planes::J, Planes::K});
        return;
    }
    if (mode == 7)
        block_correct(eq, {Planes::I});
    else if (mode == 6)
        block_correct(eq, {Planes::J, Planes::I});
    else
        block_correct(eq, {Planes::K, Planes::J, Planes::I});
}

void BlockCorrection()
{
    block_correct_flow(water_equation(f), Equation);
}

void BlockCorrectionOpenMP()
{
    block_correct_rows(water_equation(f));
}

}  // namespace zefra
