// Residuals: how far the assembled equation of the current Equation is from
// being satisfied by the present field, before it is solved.  The sum over
// all inner cells is normalised with the scale the start-up set from the
// inflow; a cell far above the mean level is reported in the log.  Cells held
// fixed by a huge central coefficient (out-blocks) are left out, as in the
// block correction: their value is prescribed, not solved for.  In parallel
// mode the threads sum ranges of planes, added in a fixed order.
#include "engine/flow3d/residuals.h"


#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/common/boogie.h"
#include "engine/common/run_exit.h"
#include "engine/flow3d/linear_solvers.h"
#include "engine/grid/ranks.h"
#include "engine/grid/slabs.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"

namespace zefra {

namespace {

// Keeps the larger residual; a residual that is no number wins and stays.
void keep_peak(ResidualPeak& peak, double r, int i, int j, int k)
{
    if (std::isnan(peak.value) || r <= peak.value) return;
    peak = {r, i, j, k};
}

struct LargeResidual {
    int i, j, k;
    double r;
};

// What one range of planes gives: its summed absolute residual (which stops
// adding once it passes 1e15, a blown-up field), its largest cell and the
// cells above the reporting threshold.
struct PartialSum {
    double sum = 0.0;
    long solved = 0;  // cells that solve their equation (not held)
    ResidualPeak peak;
    std::vector<LargeResidual> large;
    bool unlisted = false;  // a cell could not be listed (no memory)
};

void partial_sum(const DiscreteEquation& eq, int e, double threshold, int i1, int i2, PartialSum& p)
{
    for (int i = i1; i <= i2; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = eq.layers.first; k <= eq.layers.last; ++k) {
                // Cells held fixed by a huge central coefficient (out-blocks)
                // solve no equation, but a value that is no number any more
                // is a blown-up field there as well.
                if (e != 4 && eq.held(i, j, k)) {
                    if (!std::isfinite(eq.phi[i][j][k]) || !std::isfinite(eq.centre[i][j][k])) keep_peak(p.peak, NAN, i, j, k), p.sum = NAN;
                    continue;
                }
                ++p.solved;
                const double r = e == 4 ? std::fabs(eq.source[i][j][k]) : std::fabs(cell_residual(eq, i, j, k));
                keep_peak(p.peak, r, i, j, k);  // also in a blown-up field: it names where
                if (!(p.sum <= 1e15)) continue;  // a blown-up field stops adding
                p.sum += r;
                // The list grows inside a parallel region, where nothing may
                // throw: a cell that finds no memory is counted, not listed.
                if (r > threshold && !p.unlisted) try {
                        p.large.push_back({i, j, k, r});
                    } catch (const std::bad_alloc&) {
                        p.unlisted = true;
                    }
            }
}

// What the log says of a cell with a large residual: where it is, its
// residual, and the values of its equation and flow.
struct ResidualReport {
    static constexpr int Values = 13;
    int i, j, k;
    double r, value, src, centre, flow3, flow2, flow1, u, v, w;
};

ResidualReport report_of(const DiscreteEquation& eq, const LargeResidual& c)
{
    const int i = c.i, j = c.j, k = c.k;
    return {i,         j, k, c.r, eq.phi[i][j][k], eq.source[i][j][k], eq.centre[i][j][k], flow3[i][j][k], flow2[i][j][k], flow1[i][j][k],
            xvel[i][j][k], yvel[i][j][k], zvel[i][j][k]};
}

void report(Boogie& log, int e, bool tagged, const ResidualReport& c)
{
    const int i = c.i, j = c.j, k = c.k;
    const double value = c.value, src = c.src, centre = c.centre;
    if (e == 4) {
        log.print("Large residual for f(%d,%d,%d,%d)\n", i, j, k, e);
        log.print("f = %e, source = %e, wap = %e\n", value, src, centre);
        return;
    }
    if (tagged)
        log.print("Iter: %ld, Large residual for f(%d,%d,%d,%d) : %le\n", Iter, i, j, k, e, c.r);
    else
        log.print("Large residual for f(%d,%d,%d,%d) : %le\n", i, j, k, e, c.r);
    log.print("f = %e, source = %e, wap = %e\n", value, src, centre);
    log.print("flow3 = %e, flow2 = %e, flow1 = %e\n", c.flow3, c.flow2, c.flow1);
    log.print("xvel = %e, yvel = %e, zvel = %e\n", c.u, c.v, c.w);
}

// On ranks the first rank writes the log, but the other ranks' cells are
// theirs: every rank's largest cell and large residuals (with the values of
// their equations, which only the rank that owns the cell holds) go to every
// rank, in rank order, and the peak is taken over all of them.
void gather_from_ranks(ResidualPeak& peak, std::vector<ResidualReport>& reports, bool& unlisted)
{
    std::vector<double> mine = {peak.value, double(peak.i), double(peak.j), double(peak.k), unlisted ? 1.0 : 0.0, double(reports.size())};
    for (const ResidualReport& c : reports)
        mine.insert(mine.end(), {double(c.i), double(c.j), double(c.k), c.r, c.value, c.src, c.centre, c.flow3, c.flow2, c.flow1, c.u, c.v, c.w});
    const std::vector<double> all = gathered(mine);
    peak = ResidualPeak{};
    reports.clear();
    unlisted = false;
    for (std::size_t at = 0; at < all.size();) {
        keep_peak(peak, all[at], static_cast<int>(all[at + 1]), static_cast<int>(all[at + 2]), static_cast<int>(all[at + 3]));
        unlisted = unlisted || all[at + 4] != 0.0;
        const std::size_t count = static_cast<std::size_t>(all[at + 5]);
        at += 6;
        for (std::size_t n = 0; n < count; ++n, at += ResidualReport::Values) {
            const double* c = &all[at];
            reports.push_back({static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]), c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
                               c[11], c[12]});
        }
    }
}

}  // namespace

ResidualPeak largest_cell_residual(int equation)
{
    return equation >= 0 && equation < EquationCapacity ? ResidualPeaks[equation] : ResidualPeak{};
}

void equation_residual(const DiscreteEquation& eq, int equation)
{
    const int e = equation, x = xnumber, y = ynumber, z = eq.layers.column() ? 1 : znumber;
    const double threshold = NormResidual[e] * InputErrorLimit / (static_cast<double>(x) * y * z);
    const bool tagged = MBNo > 0 || eq.second;  // those reports carry the iteration
    double sum = 0.0;
    std::vector<PartialSum> parts(1);
    if ((parallel_mode() || on_ranks()) && !eq.layers.column()) {
        // Each slab sums its planes; the partial sums, peaks and reports are
        // taken in the order of the slabs, whose number F 206 fixes, so that
        // every run gives the same bits and the same log however many
        // threads work on them.  On ranks the slabs split the rank's own
        // planes, and the ranks' sums are added in rank order.
        parts.resize(slab_count());
        for_each_slab(slab_count(), [&](Slab s) { partial_sum(eq, e, threshold, s.first, s.last, parts[s.index]); }, true);
    } else {
        partial_sum(eq, e, threshold, 2, x, parts[0]);
    }
    Boogie log(Boogie::Mode::OnFirstPrint, -1);
    ResidualPeak& peak = ResidualPeaks[e];
    peak = ResidualPeak{};
    long solved = 0;
    std::vector<ResidualReport> reports;
    bool unlisted = false;
    for (const PartialSum& p : parts) {
        sum += p.sum;
        solved += p.solved;
        keep_peak(peak, p.peak.value, p.peak.i, p.peak.j, p.peak.k);
        for (const LargeResidual& c : p.large) reports.push_back(report_of(eq, c));
        unlisted = unlisted || p.unlisted;
    }
    if (on_ranks() && !eq.layers.column()) {
        sum = ordered_sum(sum);
        solved = static_cast<long>(ordered_sum(static_cast<double>(solved)));
        gather_from_ranks(peak, reports, unlisted);
    }
    for (const ResidualReport& c : reports) report(log, e, tagged, c);
    if (unlisted) log.print("More large residuals of equation %d than memory to list them\n", e);
    if (NormResidual[e] <= SmallestResidualScale) {
        log.print("Error residual not set\n");
        log.print("No water flows through the grid to scale the residual of equation %d: an inflow of 0 m3/s in W 1 or the G 7 "
                  "openings needs the openings that close a basin\n",
                  e);
        end_run(1);
    }
    // Where the coefficients have blown up, every cell looks held and none
    // would count: such an equation has diverged, it has not converged.
    if (solved == 0 && e != 4) sum = NAN;
    MaxResidual[e] = sum / NormResidual[e];
}

void Residual()
{
    equation_residual(water_equation(f), Equation);
}

}  // namespace zefra
