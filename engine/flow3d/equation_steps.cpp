// The steps every flow equation takes in an outer iteration, written once
// for the water cells and the columns.
#include "engine/flow3d/equation_steps.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/common/boogie.h"
#include "engine/flow3d/block_correction.h"
#include "engine/flow3d/linear_solvers.h"
#include "engine/flow3d/residuals.h"
#include "engine/grid/ranks.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_tables.h"

namespace zefra {

void fill_layers(const Field3& phi, Layers layers, double value)
{
    if (!layers.column()) {
        fill_held_planes(phi, value);
        return;
    }
    for (int i = 0; i < phi.extent(0); ++i)
        for (int j = 0; j < phi.extent(1); ++j) phi[i][j][0] = value;
}

void clear_equation(Layers layers)
{
    fill_layers(wap, layers, 0.0);
    fill_layers(source, layers, 0.0);
}

void k_then_epsilon(const std::function<void()>& k_step, const std::function<void()>& epsilon_step)
{
    if (TurbulenceCoupling != 'J' || !epsilon_step) {
        k_step();
        if (epsilon_step) epsilon_step();
        return;
    }
    const HeldValues held = held_values(kinen);
    std::vector<double> started(held.first, held.last);
    k_step();
    std::vector<double> solved(held.first, held.last);
    std::copy(started.begin(), started.end(), held.first);
    epsilon_step();
    std::copy(solved.begin(), solved.end(), held.first);
}

void under_relax(const DiscreteEquation& eq, double factor)
{
    const Field3& phi = eq.phi;
    const PlaneRange planes = equation_planes(eq);
    // The depth below which a column keeps the lower limit: a quarter of the
    // deepest column of its cross-section (no column without a limit).
    std::vector<double> shallow(static_cast<std::size_t>(xnumber) + 2, 0.0);
    if (ShallowRelaxationLimit > 0.0 && ShallowRelaxationLimit < factor)
        for (int i = planes.first; i <= planes.last; ++i) {
            double deepest = 0.0;
            for (int j = 2; j <= ynumber; ++j) deepest = std::max(deepest, m_dist_z[i][j][0]);
            shallow[i] = 0.25 * deepest;
        }
    const double limited = std::min(factor, ShallowRelaxationLimit);
    each_cell(eq.layers, planes, [&](int i, int j, int k) {
        const double r = m_dist_z[i][j][0] < shallow[i] ? limited : factor;
        wap[i][j][k] = (neighbour_sum(eq, i, j, k) + wap[i][j][k]) / r;
        source[i][j][k] += (1.0 - r) * wap[i][j][k] * phi[i][j][k];
    });
}

void joint_sources(int e, Layers layers)
{
    if (!MBFlow) return;
    for (int n = 1; n <= IONo; ++n) {
        const IORecord& r = IO[n];
        const int b = r.side - 10;
        if (b < 1 || b > MBNo) continue;
        const int i = MBSkjot[b];
        const Layers opening = box_layers(r.b1, r.b2, layers);
        for (int j = r.a1; j <= r.a2; ++j)
            for (int k = opening.first; k <= opening.last; ++k) {
                source[i][j][k] += MBFlow[b][e][j][k];
                wap[i][j][k] += std::max(0.0, -MBFlow[b][0][j][k]);
            }
    }
}

namespace {

// Calls body(i, j, k) for every cell of every out-block within the layers.
template <class Body>
void out_block_cells(Layers layers, Body body)
{
    for (int n = 1; n <= OutBlockNo; ++n) {
        const OutBlockRecord& b = OutBlock[n];
        const Layers box = box_layers(b.k1, b.k2, layers);
        for (int i = b.i1; i <= b.i2; ++i)
            for (int j = b.j1; j <= b.j2; ++j)
                for (int k = box.first; k <= box.last; ++k) body(i, j, k);
    }
}

}  // namespace

void out_block_coefficients(Layers layers)
{
    out_block_cells(layers, [](int i, int j, int k) { wap[i][j][k] += 1e30; });
}

void clear_single_out_block(const Field3& phi, Layers layers)
{
    if (OutBlockNo == 1) out_block_cells(layers, [&phi](int i, int j, int k) { phi[i][j][k] = 0.0; });
}

void flux_weights(const DiscreteEquation& momentum)
{
    const bool vertical = !momentum.layers.column();
    const PlaneRange planes = equation_planes(momentum);
    if (RelaxRhieChow < 0 && invFlow)
        each_cell(momentum.layers, planes, [vertical](int i, int j, int k) {
            double sum = 0.0;
            if (vertical) sum = std::fabs(flow3[i][j][k]) + std::fabs(flow3[i][j][k - 1]);
            invFlow[i][j][k] =
                2.0 / (sum + std::fabs(flow2[i][j][k]) + std::fabs(flow2[i][j - 1][k]) + std::fabs(flow1[i][j][k]) + std::fabs(flow1[i - 1][j][k]) + 1e-20);
        });
    if (simple != 'Y' && invAPC)
        each_cell(momentum.layers, planes, [&momentum](int i, int j, int k) { invAPC[i][j][k] = 1.0 / (wap[i][j][k] - neighbour_sum(momentum, i, j, k)); });
}

namespace {

// The point solver multiplies by iAp over first neighbours.
void prepare_sweeps(const DiscreteEquation& eq)
{
    if (lcray == 'Y' || eq.layers.column())
        each_cell(eq.layers, equation_planes(eq), [](int i, int j, int k) { iAp[i][j][k] = 1.0 / wap[i][j][k]; });
}

void sweep(const DiscreteEquation& eq)
{
    if (uses_point_solver(eq))
        point_sweeps(eq, GaussIter);
    else
        line_sweeps(eq, {true, true, true}, true);
}

// The block correction of a rank changed only the equation's planes; the
// sweeps share the whole field at their end.  Without sweeps the field is
// shared here.
void share_unswept(const DiscreteEquation& eq, int e)
{
    if (on_ranks() && (sweeps[e] < 1 || (uses_point_solver(eq) && GaussIter < 1))) spread_planes({eq.phi});
}

}  // namespace

void solve_flow_equation(const DiscreteEquation& eq, int e)
{
    out_block_coefficients(eq.layers);
    prepare_sweeps(eq);
    equation_residual(eq, e);
    // The correction of groups of rows on the threads serves the momentum of the cells.
    if (blockcorr[e] == 4 && e <= 3 && NoProcessesSolver > 0 && !eq.layers.column()) block_correct_rows(eq);
    if (blockcorr[e] == 1) block_correct_flow(eq, e, equation_planes(eq));
    for (int n = 1; n <= sweeps[e]; ++n) sweep(eq);
    share_unswept(eq, e);
}

void solve_pressure_correction(const DiscreteEquation& eq)
{
    const int e = 4, mode = blockcorr[e];
    equation_residual(eq, e);
    fill_layers(eq.phi, eq.layers, 0.0);
    prepare_sweeps(eq);
    for (int n = 1; n <= sweeps[e]; ++n) {
        if (mode == 1 || ((mode == 5 || mode == 6 || mode == 7) && n == 1)) block_correct_flow(eq, e, equation_planes(eq));
        if (mode == 4 && NoProcessesSolver > 0 && !eq.layers.column()) block_correct_rows(eq);
        sweep(eq);
    }
    share_unswept(eq, e);
}

void debug_dump(const CField3& phi, int e, Layers layers)
{
    // On ranks a rank relaxed only its own planes and those beside them: the
    // coefficients of the cells the log names come from their owners.
    if (on_ranks() && DebugDumpNo > 0) {
        make_arrays_whole();
        share_planes({wap, source});
    }
    const bool vertical = !layers.column();
    std::optional<Boogie> log;
    for (int n = 1; n <= DebugDumpNo; ++n) {
        const DebugDumpRecord& d = DebugDump[n];
        if (d.equation != e) continue;
        const int i = d.i, j = d.j, k = vertical ? d.k : 0;
        if (!log) log.emplace();
        if (!log->is_open()) return;
        log->print("Debug dump for (%d,%d,%d,%d)\n", i, j, k, e);
        log->print("f, ap, source = %e %e %e\n", phi[i][j][k], wap[i][j][k], source[i][j][k]);
        log->print("fe, ae, flowe = %e %e %e\n", phi[i - 1][j][k], ae[i][j][k], flow1[i - 1][j][k]);
        log->print("fw, aw, floww = %e %e %e\n", phi[i + 1][j][k], aw[i][j][k], flow1[i][j][k]);
        log->print("fs, as, flows = %e %e %e\n", phi[i][j - 1][k], as[i][j][k], flow2[i][j - 1][k]);
        log->print("fn, an, flown = %e %e %e\n", phi[i][j + 1][k], an[i][j][k], flow2[i][j][k]);
        if (!vertical) continue;
        log->print("fb, ab, flowb = %e %e %e\n", phi[i][j][k - 1], wab[i][j][k], flow3[i][j][k - 1]);
        log->print("ft, at, flowt = %e %e %e\n", phi[i][j][k + 1], wat[i][j][k], flow3[i][j][k]);
        if (aee) {
            // Second neighbours of a cell next to the boundary layer lie beyond
            // the field: the outermost value stands in for them.
            const int ie = phi.extent(0) - 1, je = phi.extent(1) - 1, ke = phi.extent(2) - 1;
            log->print("fee,aee = %e %e\n", phi[std::max(i - 2, 0)][j][k], aee[i][j][k]);
            log->print("fww, aww = %e %e\n", phi[std::min(i + 2, ie)][j][k], aww[i][j][k]);
            log->print("fss, ass = %e %e\n", phi[i][std::max(j - 2, 0)][k], ass[i][j][k]);
            log->print("fnn, ann = %e %e\n", phi[i][std::min(j + 2, je)][k], ann[i][j][k]);
            log->print("fbb, abb = %e %e\n", phi[i][j][std::max(k - 2, 0)], abb[i][j][k]);
            log->print("ftt, att = %e %e\n", phi[i][j][std::min(k + 2, ke)], att[i][j][k]);
        }
    }
}

Defect continuity_defect(Layers layers)
{
    Defect d;
    if (!layers.column()) d.k = layers.first;
    // Ranks that keep their own planes sum those; the largest defect is the
    // first of the largest in i, j, k order, as on one rank.
    const PlaneRange planes = own_planes_only() ? own_planes() : all_planes();
    for (int i = planes.first; i <= planes.last; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = layers.first; k <= layers.last; ++k) {
                d.total += source[i][j][k];
                if (std::fabs(source[i][j][k]) > d.largest) {
                    d.largest = std::fabs(source[i][j][k]);
                    d.i = i, d.j = j, d.k = k;
                }
            }
    d.u = xvel[d.i][d.j][d.k], d.v = yvel[d.i][d.j][d.k], d.w = zvel[d.i][d.j][d.k];
    if (own_planes_only()) {
        d.total = ordered_sum(d.total);
        const std::vector<double> all = gathered({d.largest, double(d.i), double(d.j), double(d.k), d.u, d.v, d.w});
        d = Defect{d.total, -1.0};
        for (std::size_t r = 0; r + 7 <= all.size(); r += 7)
            if (all[r] > d.largest) d = Defect{d.total, all[r], int(all[r + 1]), int(all[r + 2]), int(all[r + 3]), all[r + 4], all[r + 5], all[r + 6]};
    }
    d.largest = std::max(d.largest, 0.0);
    return d;
}

void specific_energy(Layers layers)
{
    const int i = SpecEnergy;
    if (i < 1 || i > xnumber) return;
    double energy = 0.0, area = 0.0;
    for (int j = 2; j <= ynumber; ++j)
        for (int k = layers.first; k <= layers.last; ++k) {
            const double a = m_ar_x[i][j][k];
            energy += 0.5 * (Pres[i][j][k] + Pres[i + 1][j][k]) * a + flow1[i][j][k] * flow1[i][j][k] / (a + 1e-30) * 5.0969e-08;
            area += a;
        }
    log_append("Specifice energy for section %d = %e\n", i, energy / (area + 1e-30));
}

namespace {

// Copies the cells of one field into another on the layers.
void copy_cells(const CField3& from, const Field3& to, Layers layers)
{
    if (!from || !to) return;
    each_cell(layers, [&](int i, int j, int k) { to[i][j][k] = from[i][j][k]; });
}

}  // namespace

void shift_time_levels(Layers layers, bool first_of_run)
{
    const bool vertical = !layers.column();  // the columns have no vertical velocity
    auto older = [&] {
        if (FlagTimeOrder != 0) {
            copy_cells(xvel_old, xvel_old2, layers);
            copy_cells(yvel_old, yvel_old2, layers);
            if (vertical) copy_cells(zvel_old, zvel_old2, layers);
        }
        if (FlagTimeOrder >= 2) {
            copy_cells(kinen_old, kinen_old2, layers);
            copy_cells(epsilon_old, epsilon_old2, layers);
        }
    };
    auto current = [&] {
        if (vertical && TopMassDefect && TopMassDefect_old)
            for (int i = 0; i < TopMassDefect.extent(0); ++i)
                for (int j = 0; j < TopMassDefect.extent(1); ++j) TopMassDefect_old[i][j] = TopMassDefect[i][j];
        copy_cells(xvel, xvel_old, layers);
        copy_cells(yvel, yvel_old, layers);
        if (vertical) copy_cells(zvel, zvel_old, layers);
        copy_cells(kinen, kinen_old, layers);
        copy_cells(epsilon, epsilon_old, layers);
    };
    // Every step moves both levels back; the first step of a run has no
    // earlier level yet, so both old levels take the present one.  (Deciding
    // by the first step of the call instead gave every step of a run letter W
    // old2 = old, which turns the second-order time term into 1.5 times the
    // first-order one.)
    if (!first_of_run) {
        older();
        current();
    } else {
        current();
        older();
    }
}

void recycle_outflow_profile(Layers layers)
{
    const int x = xnumber, k1 = layers.first, k2 = layers.last;
    auto inflow = [=] {
        double q = 0.0;
        for (int j = 2; j <= ynumber; ++j)
            for (int k = k1; k <= k2; ++k) q += xvel[1][j][k] * m_ar_x[1][j][k] * m_vec_x[1][j][0];
        return q;
    };
    const double before = inflow();
    for (int j = 2; j <= ynumber; ++j)
        for (int k = k1; k <= k2; ++k) {
            for (const Field3* field : {&xvel, &kinen, &epsilon}) (*field)[1][j][k] = (*field)[x][j][k];
            if (!layers.column()) zvel[1][j][k] = zvel[x][j][k];
        }
    const double scale = before / (inflow() + 1e-30);
    for (int j = 2; j <= ynumber; ++j)
        for (int k = k1; k <= k2; ++k) xvel[1][j][k] *= scale;
}

}  // namespace zefra
