// Linear solvers of the discretised equations: symmetric point Gauss-Seidel
// and line-by-line tridiagonal solves (Thomas algorithm), on whatever
// equation the caller hands over.
//
// On multi-block grids a neighbour across a block joint is the partner cell
// of the link tables: the lower-i neighbour of a side block's first row, the
// lower-j neighbour of row 2 and the upper-j neighbour of row ynumber.
#include "engine/flow3d/linear_solvers.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "engine/grid/multiblock.h"
#include "engine/grid/ranks.h"
#include "engine/grid/slabs.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"

namespace zefra {

namespace {

// A line pivot is kept off zero: a line of cells that couple nothing solves
// to the values around it.
constexpr double PivotGuard = 1e-30;

// One row of cells (i, j, first ... last) in the given direction of k.
// Vertical: the cells have neighbours above and below (not the column layer).
// Masked: cells outside the water are held at 0 and cells without a positive
// central coefficient keep their value.  Multiply: by the prepared 1 / centre
// instead of dividing.  The choices are the template's, so that the loop over
// k carries no test it need not make.
template <bool Forward, bool Joined, bool Second, bool Vertical, bool Masked, bool Multiply>
inline void sweep_row(const DiscreteEquation& eq, int i, int j)
{
    const Field3& phi = eq.phi;
    double* p = phi.row(i, j);
    const double *west = phi.row(i - 1, j), *east = phi.row(i + 1, j), *south = phi.row(i, j - 1), *north = phi.row(i, j + 1);
    const double *e = eq.low_i.row(i, j), *w = eq.high_i.row(i, j), *s = eq.low_j.row(i, j), *n = eq.high_j.row(i, j);
    const double *src = eq.source.row(i, j), *centre = eq.centre.row(i, j);
    const double* b = Vertical ? eq.low_k.row(i, j) : nullptr;
    const double* t = Vertical ? eq.high_k.row(i, j) : nullptr;
    const double* inv = Multiply ? eq.inverse_centre.row(i, j) : nullptr;
    const int* water = Masked ? eq.water.row(i, j) : nullptr;
    // Second neighbours: an index beyond the field's ghost layers takes the
    // outermost value.
    const int ke = phi.extent(2) - 1;
    const double *west2 = nullptr, *east2 = nullptr, *south2 = nullptr, *north2 = nullptr;
    const double *ee = nullptr, *ww = nullptr, *ss = nullptr, *nn = nullptr, *bb = nullptr, *tt = nullptr;
    if constexpr (Second) {
        west2 = phi.row(std::max(i - 2, 0), j), east2 = phi.row(std::min(i + 2, phi.extent(0) - 1), j);
        south2 = phi.row(i, std::max(j - 2, 0)), north2 = phi.row(i, std::min(j + 2, phi.extent(1) - 1));
        const SecondNeighbours& c = eq.second;
        ee = c.low_i.row(i, j), ww = c.high_i.row(i, j), ss = c.low_j.row(i, j), nn = c.high_j.row(i, j), bb = c.low_k.row(i, j), tt = c.high_k.row(i, j);
    }
    // Values below this magnitude are stored as 0 (with 0, none is).
    const double below = eq.flush_below;
    // The column layer is one cell a row.
    const int first = Vertical ? eq.layers.first : 0, last = Vertical ? eq.layers.last : 0;
    for (int m = first; m <= last; ++m) {
        const int k = Forward ? m : first + last - m;
        if constexpr (Masked) {
            if (water[k] == 0) {
                p[k] = 0.0;
                continue;
            }
            if (!(centre[k] > 0.0)) continue;  // a coefficient failure, already reported
        }
        double low_i = west[k], low_j = south[k], high_j = north[k];
        if constexpr (Joined) {
            const JointNeighbours nb = neighbours_across_joints(phi, i, j, k);
            low_i = nb.low_i, low_j = nb.low_j, high_j = nb.high_j;
        }
        double terms = e[k] * low_i + w[k] * east[k] + s[k] * low_j + n[k] * high_j;
        if constexpr (Vertical) terms = terms + b[k] * p[k - 1] + t[k] * p[k + 1];
        if constexpr (Second)
            terms += ee[k] * west2[k] + ww[k] * east2[k] + ss[k] * south2[k] + nn[k] * north2[k] + bb[k] * p[std::max(k - 2, 0)] +
                     tt[k] * p[std::min(k + 2, ke)];
        terms += src[k];
        double value;
        if constexpr (Multiply)
            value = terms * inv[k];
        else
            value = terms / centre[k];
        p[k] = std::fabs(value) < below ? 0.0 : value;
    }
}

// The kind of update a view asks for: whether it is masked and whether it
// has 1 / centre prepared.
template <bool Masked, bool Multiply>
struct Update {};

// One sweep over the cells i1 ... i2 (descending when backward).
template <bool Forward, bool Joined, bool Second, bool Vertical, bool Masked, bool Multiply>
void sweep(const DiscreteEquation& eq, int i1, int i2, Update<Masked, Multiply>)
{
    const int y = ynumber;
    for (int a = i1; a <= i2; ++a) {
        const int i = Forward ? a : i1 + i2 - a;
        for (int c = 2; c <= y; ++c) {
            const int j = Forward ? c : y + 2 - c;
            sweep_row<Forward, Joined, Second, Vertical, Masked, Multiply>(eq, i, j);
        }
    }
}

template <bool Joined, bool Second, bool Vertical, class U>
void serial_iterations(const DiscreteEquation& eq, int pairs, U update)
{
    for (int n = 0; n < pairs; ++n) {
        sweep<true, Joined, Second, Vertical>(eq, 2, xnumber, update);
        sweep<false, Joined, Second, Vertical>(eq, 2, xnumber, update);
    }
}

// The slabs of the parallel sweeps: two per thread, each at least as wide as
// the reach of the stencil; fewer than two means no parallel sweep.  They
// split the rank's own planes.
int sweep_slabs(bool second)
{
    const int reach = second ? 2 : 1;
    const PlaneRange own = own_planes();
    return std::min(2 * NoProcessesSolver, (own.last - own.first + 1) / reach);
}

// One pass (forward or backward) of the parallel iterations.
template <bool Forward, bool Second, class U>
void parallel_pass(const DiscreteEquation& eq, int slabs, U update)
{
    const int order[2] = {Forward ? 0 : 1, Forward ? 1 : 0};
    for (int parity : order) {
#pragma omp for schedule(static)
        for (int s = parity; s < slabs; s += 2) {
            const Slab r = own_slab(s, slabs);
            sweep<Forward, false, Second, true>(eq, r.first, r.last, update);
        }
    }
}

// Parallel iterations: in the forward pass first the even slabs, all at once,
// then the odd ones; the backward pass the other way round.  A slab only
// reads the planes of the slabs beside it, which have the other parity and
// stand still meanwhile, so the result does not depend on the timing of the
// threads: it is that of sweeping the slabs one after another in this order.
template <bool Second, class U>
void parallel_iterations(const DiscreteEquation& eq, int pairs, int slabs, U update)
{
    const int threads = std::max(1, std::min((slabs + 1) / 2, omp_get_max_threads()));
#pragma omp parallel num_threads(threads)
    for (int n = 0; n < pairs; ++n) {
        parallel_pass<true, Second>(eq, slabs, update);
        parallel_pass<false, Second>(eq, slabs, update);
    }
}

// On ranks: every pass sweeps the rank's own planes (on its threads when
// F 206 asks), and the planes beside them come from the neighbouring ranks
// after each pass; at the end every rank takes the whole field.  The ranks
// thus sweep their planes side by side, each with its neighbours' values of
// the pass before: the iterates differ slightly from those of one rank.
template <bool Second, class U>
void rank_iterations(const DiscreteEquation& eq, int pairs, int slabs, U update)
{
    const int reach = Second ? 2 : 1;
    const PlaneRange own = own_planes();
    const int threads = std::max(1, std::min((slabs + 1) / 2, omp_get_max_threads()));
    for (int n = 0; n < pairs; ++n) {
        if (slabs >= 2) {
#pragma omp parallel num_threads(threads)
            parallel_pass<true, Second>(eq, slabs, update);
        } else {
            sweep<true, false, Second, true>(eq, own.first, own.last, update);
        }
        exchange_ghost_planes(eq.phi, reach);
        if (slabs >= 2) {
#pragma omp parallel num_threads(threads)
            parallel_pass<false, Second>(eq, slabs, update);
        } else {
            sweep<false, false, Second, true>(eq, own.first, own.last, update);
        }
        exchange_ghost_planes(eq.phi, reach);
    }
    spread_planes({eq.phi});
}

template <class U>
void iterations(const DiscreteEquation& eq, int pairs, U update)
{
    // Block joints link cells of any slab: those sweeps stay serial, as do
    // the columns of the depth-averaged solver.
    const bool second = static_cast<bool>(eq.second);
    const int slabs = sweep_slabs(second);
    // On ranks the cells' sweeps are split; the columns (the sediment of the
    // depth-averaged morphology) are swept whole on every rank, as on one.
    if (on_ranks() && !eq.layers.column()) {
        const int threaded = eq.threads && parallel_mode() ? slabs : 1;
        if (second)
            rank_iterations<true>(eq, pairs, threaded, update);
        else
            rank_iterations<false>(eq, pairs, threaded, update);
        return;
    }
    if (eq.threads && parallel_mode() && MBNo == 0 && !eq.layers.column() && slabs >= 2) {
        if (second)
            parallel_iterations<true>(eq, pairs, slabs, update);
        else
            parallel_iterations<false>(eq, pairs, slabs, update);
        return;
    }
    const bool joined = MBNo != 0;
    if (eq.layers.column()) {
        if (joined)
            serial_iterations<true, false, false>(eq, pairs, update);
        else
            serial_iterations<false, false, false>(eq, pairs, update);
    } else if (second) {
        if (joined)
            serial_iterations<true, true, true>(eq, pairs, update);
        else
            serial_iterations<false, true, true>(eq, pairs, update);
    } else {
        if (joined)
            serial_iterations<true, false, true>(eq, pairs, update);
        else
            serial_iterations<false, false, true>(eq, pairs, update);
    }
}

}  // namespace

bool uses_point_solver(const DiscreteEquation& eq)
{
    return eq.second || lcray == 'Y' || eq.layers.column();
}

PlaneRange equation_planes(const DiscreteEquation& eq)
{
    if (on_ranks() && !eq.layers.column()) return computed_planes();
    return all_planes();
}

void point_sweeps(const DiscreteEquation& eq, int pairs)
{
    if (pairs < 1) return;
    const bool masked = static_cast<bool>(eq.water), multiply = static_cast<bool>(eq.inverse_centre);
    if (masked && multiply)
        iterations(eq, pairs, Update<true, true>{});
    else if (masked)
        iterations(eq, pairs, Update<true, false>{});
    else if (multiply)
        iterations(eq, pairs, Update<false, true>{});
    else
        iterations(eq, pairs, Update<false, false>{});
}

void line_sweeps(const DiscreteEquation& eq, LineDirections directions, bool own_planes_on_ranks)
{
    const int x = xnumber, y = ynumber, k1 = eq.layers.first, k2 = eq.layers.last;
    const bool joined = MBNo != 0, vertical = !eq.layers.column();
    // On ranks each rank solves the lines of its own cross-sections when
    // asked: the I lines end at its first and last cross-section, between
    // the values its neighbours hold beside them (as the point sweeps of the
    // ranks do, the ranks side by side iterate slightly differently from one
    // process); after each direction the ranks exchange the planes beside
    // their own, and at the end every rank takes the whole field.
    const bool split = own_planes_on_ranks && on_ranks() && vertical;
    const PlaneRange cells = split ? own_planes() : all_planes();
    const int reach = eq.second ? 2 : 1;
    const Field3& phi = eq.phi;
    double *p = pt.data(), *q = qt.data();
    auto pivot = [](double d) { return d + PivotGuard; };
    const double below = eq.flush_below;  // values of smaller magnitude are stored as 0
    auto store = [below](double& cell, double value) { cell = std::fabs(value) < below ? 0.0 : value; };

    // Cells outside the water hold 0, the layer below the solved ones (the
    // lower boundary value of every vertical line) included.
    if (eq.water)
        for (int i = 1; i <= x + 1; ++i)
            for (int j = 1; j <= y + 1; ++j)
                for (int k = vertical ? k1 - 1 : k1; k <= k2; ++k)
                    if (eq.water[i][j][k] == 0) phi[i][j][k] = 0.0;
    auto blocked = [&eq](int i, int j, int k) { return eq.water && eq.water[i][j][k] == 0; };
    constexpr LineCell HeldAtZero{0.0, 0.0, 1.0, 0.0};

    // The parts of a cell's equation off the line, with the latest values.
    auto off_line = [&](int i, int j, int k, bool with_i, bool with_j, bool with_k) {
        double b = eq.source[i][j][k];
        JointNeighbours nb{phi[i - 1][j][k], phi[i][j - 1][k], phi[i][j + 1][k]};
        if (joined) nb = neighbours_across_joints(phi, i, j, k);
        if (with_i) b += eq.low_i[i][j][k] * nb.low_i + eq.high_i[i][j][k] * phi[i + 1][j][k];
        if (with_j) b += eq.low_j[i][j][k] * nb.low_j + eq.high_j[i][j][k] * nb.high_j;
        if (with_k && vertical) b += eq.low_k[i][j][k] * phi[i][j][k - 1] + eq.high_k[i][j][k] * phi[i][j][k + 1];
        if (eq.second) b += second_neighbour_terms(eq, i, j, k);
        return b;
    };

    // I lines: the lower-i neighbour of a side block's first row is its partner.
    if (directions.i)
        for (int k = k1; k <= k2; ++k)
            for (int j = 2; j <= y; ++j)
                tridiagonal(
                    cells.first, cells.last, phi[cells.first - 1][j][k], phi[cells.last + 1][j][k], p, q,
                    [&](int i) {
                        if (blocked(i, j, k)) return HeldAtZero;
                        LineCell c{eq.low_i[i][j][k], eq.high_i[i][j][k], eq.centre[i][j][k], off_line(i, j, k, false, true, true)};
                        if (const JointCell partner = joined ? joint_low_i(i, j) : JointCell{}) {
                            c.rest += c.low * phi[partner.i][partner.j][k];
                            c.low = 0.0;
                        }
                        return c;
                    },
                    pivot, [&](int i, double v) { store(phi[i][j][k], v); });
    if (split && directions.i) exchange_ghost_planes(phi, reach);
    // J lines: rows 2 and ynumber may border a side block.
    if (directions.j)
        for (int i = cells.first; i <= cells.last; ++i)
            for (int k = k1; k <= k2; ++k)
                tridiagonal(
                    2, y, phi[i][1][k], phi[i][y + 1][k], p, q,
                    [&](int j) {
                        if (blocked(i, j, k)) return HeldAtZero;
                        LineCell c{eq.low_j[i][j][k], eq.high_j[i][j][k], eq.centre[i][j][k], off_line(i, j, k, true, false, true)};
                        if (const JointCell partner = joined && j == 2 ? joint_across_edge(i, 1) : JointCell{}) {
                            c.rest += c.low * phi[partner.i][partner.j][k];
                            c.low = 0.0;
                        }
                        if (const JointCell partner = joined && j == y ? joint_across_edge(i, y) : JointCell{}) {
                            c.rest += c.up * phi[partner.i][partner.j][k];
                            c.up = 0.0;
                        }
                        return c;
                    },
                    pivot, [&](int j, double v) { store(phi[i][j][k], v); });
    if (split && directions.j) exchange_ghost_planes(phi, reach);
    // Vertical lines between the values below and above the solved layers.
    if (directions.k && vertical)
        for (int i = cells.first; i <= cells.last; ++i)
            for (int j = 2; j <= y; ++j)
                tridiagonal(
                    k1, k2, phi[i][j][k1 - 1], phi[i][j][k2 + 1], p, q,
                    [&](int k) {
                        if (blocked(i, j, k)) return HeldAtZero;
                        return LineCell{eq.low_k[i][j][k], eq.high_k[i][j][k], eq.centre[i][j][k], off_line(i, j, k, true, true, false)};
                    },
                    pivot, [&](int k, double v) { store(phi[i][j][k], v); });
    if (split) spread_planes({phi});
}

DiscreteEquation water_equation(const Field3& phi, Layers layers)
{
    DiscreteEquation eq{};
    eq.phi = phi;
    eq.centre = wap;
    eq.low_i = ae, eq.high_i = aw, eq.low_j = as, eq.high_j = an, eq.low_k = wab, eq.high_k = wat;
    eq.source = source;
    if (second_neighbours_filled() && !layers.column())
        eq.second = {aee, aww, ass, ann, abb, att};
    else
        eq.inverse_centre = iAp;
    eq.layers = layers;
    eq.negligible = 1e-10;  // kg/s
    eq.flush_below = FlagUnderflow != 0 ? 1e-30 : 0.0;
    eq.threads = true;
    return eq;
}

void WaterGaussSeidel()
{
    point_sweeps(water_equation(f), GaussIter);
}

void WaterTDMA()
{
    line_sweeps(water_equation(f));
}

}  // namespace zefra
