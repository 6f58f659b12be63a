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
#include "engine/grid/ranks.h"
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

// Whether cell k of a row is held: a huge central coefficient, or outside
// the water of a masked equation.
inline bool held(const double* centre, const int* water, int k)
{
    return centre[k] > HeldCellLimit || (water && water[k] == 0);
}

// The plane sums of family D over the rows j1 ... j2 (all rows for a full
// correction); the field is only read.  A coupling to a cell of the same
// plane stays out of the plane's central sum, as that cell moves with the
// plane; a coupling to a held cell stays in, as that cell stays put (the top
// cells of a transient surface hold the pressure correction: they are the
// fixed value of every plane that reaches the surface).  A coupling across
// the border of the rows j1 ... j2 belongs to another group, whose
// correction is not this one: it stays in as well.
template <Planes D>
void plane_sums(const DiscreteEquation& eq, int j1, int j2, PlaneSystem& s, PlaneRange cells)
{
    const int x = xnumber, k1 = eq.layers.first, k2 = eq.layers.last;
    const bool vertical = !eq.layers.column();
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = j1; j <= j2; ++j) {
            const double *c = eq.centre.row(i, j), *li = eq.low_i.row(i, j), *hi = eq.high_i.row(i, j);
            const double *lj = eq.low_j.row(i, j), *hj = eq.high_j.row(i, j), *lk = eq.low_k.row(i, j), *hk = eq.high_k.row(i, j);
            const int* water = eq.water ? eq.water.row(i, j) : nullptr;
            // The rows beside, for whether a neighbour in the plane is held.
            const double *c_li = eq.centre.row(i - 1, j), *c_hi = eq.centre.row(i + 1, j), *c_lj = eq.centre.row(i, j - 1), *c_hj = eq.centre.row(i, j + 1);
            const int *w_li = water ? eq.water.row(i - 1, j) : nullptr, *w_hi = water ? eq.water.row(i + 1, j) : nullptr;
            const int *w_lj = water ? eq.water.row(i, j - 1) : nullptr, *w_hj = water ? eq.water.row(i, j + 1) : nullptr;
            for (int k = k1; k <= k2; ++k) {
                if (held(c, water, k)) continue;
                // Couplings to the neighbours that move with the plane.
                auto moving = [](bool inside, const double* centre, const int* w, int m) { return inside && !held(centre, w, m); };
                const double hi_i = moving(i != x, c_hi, w_hi, k) ? hi[k] : 0.0, lo_i = moving(i != 2, c_li, w_li, k) ? li[k] : 0.0;
                const double hi_j = moving(j != j2, c_hj, w_hj, k) ? hj[k] : 0.0, lo_j = moving(j != j1, c_lj, w_lj, k) ? lj[k] : 0.0;
                double in_plane, low, high;
                int m;
                if constexpr (D == Planes::I) {
                    in_plane = hi_j + lo_j;
                    if (vertical) in_plane = in_plane + (moving(k != k2, c, water, k + 1) ? hk[k] : 0.0) + (moving(k != k1, c, water, k - 1) ? lk[k] : 0.0);
                    low = li[k], high = hi[k], m = i;
                } else if constexpr (D == Planes::J) {
                    in_plane = hi_i + lo_i;
                    if (vertical) in_plane = in_plane + (moving(k != k2, c, water, k + 1) ? hk[k] : 0.0) + (moving(k != k1, c, water, k - 1) ? lk[k] : 0.0);
                    low = lj[k], high = hj[k], m = j;
                } else {
                    in_plane = hi_i + lo_i + hi_j + lo_j;
                    low = lk[k], high = hk[k], m = k;
                }
                s.centre[m] += c[k] - in_plane;
                s.low[m] += low;
                s.high[m] += high;
                s.residual[m] += cell_residual(eq, i, j, k);
            }
        }
}

// The corrections of the planes of family d over the rows j1 ... j2, left in
// s.q[first plane ... last plane].  The planes beyond the first and last
// take no correction; a plane whose sums vanish (no cell, or nothing
// coupling) gets none either.  With `ranks` the I-planes are summed on the
// rank that owns them and their sums shared, the J- and K-planes summed by
// every rank over its own cells and the parts added in rank order, and every
// rank solves the system of all planes (the field is whole on every rank).
void plane_corrections(const DiscreteEquation& eq, Planes d, int j1, int j2, PlaneSystem& s, bool ranks = false)
{
    const PlaneRange all{2, xnumber};
    switch (d) {
    case Planes::I:
        if (ranks) {
            plane_sums<Planes::I>(eq, j1, j2, s, own_planes());
            share_plane_values({&s.centre, &s.low, &s.high, &s.residual});
        } else {
            plane_sums<Planes::I>(eq, j1, j2, s, all);
        }
        break;
    case Planes::J:
    case Planes::K:
        if (ranks) {
            // Every rank sums its own cells of each plane; the parts are
            // added in rank order.
            if (d == Planes::J)
                plane_sums<Planes::J>(eq, j1, j2, s, own_planes());
            else
                plane_sums<Planes::K>(eq, j1, j2, s, own_planes());
            const std::size_t n = s.centre.size();
            std::vector<double> parts;
            parts.reserve(4 * n);
            for (const std::vector<double>* v : {&s.centre, &s.low, &s.high, &s.residual}) parts.insert(parts.end(), v->begin(), v->end());
            ordered_sums(parts);
            int at = 0;
            for (std::vector<double>* v : {&s.centre, &s.low, &s.high, &s.residual}) v->assign(parts.begin() + at * n, parts.begin() + (at + 1) * n), ++at;
        } else if (d == Planes::J) {
            plane_sums<Planes::J>(eq, j1, j2, s, all);
        } else {
            plane_sums<Planes::K>(eq, j1, j2, s, all);
        }
        break;
    }
    const int first = d == Planes::K ? eq.layers.first : 2, last = d == Planes::K ? eq.layers.last : plane_count(eq, d);
    const double negligible = eq.negligible;
    tridiagonal(
        first, last, 0.0, 0.0, s.p.data(), s.q.data(), [&s](int m) { return LineCell{s.low[m], s.high[m], s.centre[m], s.residual[m]}; },
        [negligible](double pivot) { return std::fabs(pivot) < negligible ? 1e30 : pivot; }, [&s](int m, double delta) { s.q[m] = delta; });
}

// Adds the plane corrections s.q to the solved cells of rows j1 ... j2 on
// the planes `cells`.
void apply_corrections(const DiscreteEquation& eq, Planes d, int j1, int j2, const PlaneSystem& s, PlaneRange cells = all_planes())
{
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = j1; j <= j2; ++j) {
            double* p = eq.phi.row(i, j);
            const double* c = eq.centre.row(i, j);
            const int* water = eq.water ? eq.water.row(i, j) : nullptr;
            for (int k = eq.layers.first; k <= eq.layers.last; ++k)
                if (!held(c, water, k)) p[k] += s.q[plane_of(d, i, j, k)];
        }
}

}  // namespace

void block_correct(const DiscreteEquation& eq, std::initializer_list<Planes> families, PlaneRange cells)
{
    for (Planes d : families) {
        if (d == Planes::K && eq.layers.column()) continue;
        PlaneSystem s(std::max({xnumber, ynumber, znumber}));
        // The plane sums of the next family read the planes beside the
        // rank's own: the cells corrected reach two beyond them.
        plane_corrections(eq, d, 2, ynumber, s, on_ranks() && !eq.layers.column());
        apply_corrections(eq, d, 2, ynumber, s, cells);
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
#pragma omp parallel for num_threads(std::min(groups, omp_get_max_threads())) schedule(static, 1)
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

void block_correct_flow(const DiscreteEquation& eq, int equation, PlaneRange cells)
{
    if (equation == 6) return;
    const int mode = blockcorr[equation];
    if (eq.second || MBNo > 0) {
        block_correct(eq, {Planes::I, Planes::J, Planes::K}, cells);
        return;
    }
    if (mode == 7)
        block_correct(eq, {Planes::I}, cells);
    else if (mode == 6)
        block_correct(eq, {Planes::J, Planes::I}, cells);
    else
        block_correct(eq, {Planes::K, Planes::J, Planes::I}, cells);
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
