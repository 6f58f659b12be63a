// The steady free surface: the flow is computed under the surface as under a
// lid, and the lid is then moved to where its pressure would be hydrostatic.
//
// The pressure of the solver holds no weight of water (except with F 36 3):
// it is the piezometric pressure p + rho g z plus an unknown constant.  On a
// free surface the true pressure is the same everywhere, so p / (rho g) - z
// must be the same at every surface node; the level error of a node is its
// departure from the value at the reference node of G 6:
//
//      e = (p - p_ref) / (rho g) - (z - z_ref)
//
// With F 36 3 the solver carries the weight of the water itself and p is the
// pressure, so e = (p - p_ref) / (rho g).  Each call moves every node by the
// relaxed error (the reference node therefore stays put), stretches its
// column, carries the flow onto the stretched columns, rebuilds the geometry
// and keeps the discharges at both ends.  The call records its measure and
// whether the surface had settled (state_surface.h) for the stop test.
// Called by the outer iteration every IterSurface iterations once the
// residuals are small enough (F 36 0), or after every iteration (F 36 2, 3);
// by the depth-averaged solver with the pressure and speed of its columns.
//
// On MPI ranks that keep their own planes each rank moves the surface nodes
// of its own cross-sections (the first also node line 1) from the top cells
// it holds, takes the node lines beside its planes from its neighbours, and
// forms the geometry of its held planes; the reference level, the least
// depth, the measure and the end discharges are sums in rank order, and the
// node values of the plot files are shared.
#include "engine/flow3d/free_surface.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/common/arith.h"
#include "engine/common/boogie.h"
#include "engine/common/physics.h"
#include "engine/flow3d/boundary_values.h"
#include "engine/flow3d/face_fluxes.h"
#include "engine/flow3d/surface_moves.h"
#include "engine/grid/columns.h"
#include "engine/grid/metric.h"
#include "engine/grid/multiblock.h"
#include "engine/grid/ranks.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_output.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_surface.h"

namespace zefra {

namespace {

constexpr double InverseRhoG = 0.000101937;  // 1 / (1000 * 9.81), m per Pa

// Nodes whose water moves faster than this (squared speed, m2/s2) move by at
// most a small share of their depth per call: there a level change alters the
// velocity head enough to make the next pressure overshoot.
constexpr double FastNodeSpeed2 = 0.1;
constexpr double FastNodeShare = 0.02;

// Pressure at the surface above every top cell: the straight line through
// the centres of the two top cells, carried up by the top cell's half
// height.  With pressure regression (F 143) the solver's running mean of the
// top pressure stands in for it.  A column of the depth-averaged solver has
// one pressure over its whole depth.
NodeGrid surface_pressures(Layers layers, PlaneRange cells)
{
    NodeGrid p;
    const int z = znumber;
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            if (layers.column()) {
                p(i, j) = Pres[i][j][0];
                continue;
            }
            if (PresRegres > 0) {
                p(i, j) = Pres[i][j][z + 1];
                continue;
            }
            const double top = Pres[i][j][z];
            if (z < 3) {
                p(i, j) = top;
                continue;
            }
            const double h = m_dist_z[i][j][z], below = m_dist_z[i][j][z - 1];
            p(i, j) = top + (top - Pres[i][j][z - 1]) * h / (h + below + 1e-30);
            Pres[i][j][z + 1] = p(i, j);
        }
    if (SurfSmoothFlag == 1) {
        const NodeGrid raw = p;
        for (int i = std::max(3, cells.first + 1); i <= std::min(xnumber - 1, cells.last - 1); ++i)
            for (int j = 3; j <= ynumber - 1; ++j)
                p(i, j) = (1.0 - SurfSmoothVal) * raw(i, j) + SurfSmoothVal * 0.25 * (raw(i - 1, j) + raw(i + 1, j) + raw(i, j - 1) + raw(i, j + 1));
    }
    return p;
}

// Node values: the mean surface pressure and the squared mean horizontal
// velocity of the open top cells around each node; `cells` counts them.
struct NodeValues {
    NodeGrid pressure, speed2, cells;
};

NodeValues node_values(const NodeGrid& cell_pressure, Layers layers, PlaneRange cells, PlaneRange nodes)
{
    NodeValues n;
    NodeGrid u, v;
    const int z = layers.column() ? 0 : znumber;  // the top cell, or the column
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            if (!open_top_cell(i, j)) continue;
            const CellCorners c = cell_corners(i, j);
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    const int ni = c.i[a][b], nj = c.j[a][b];
                    n.pressure(ni, nj) += cell_pressure(i, j);
                    u(ni, nj) += xvel[i][j][z];
                    v(ni, nj) += yvel[i][j][z];
                    n.cells(ni, nj) += 1.0;
                }
        }
    for (int i = nodes.first; i <= nodes.last; ++i)
        for (int j = 1; j <= ynumber; ++j) {
            const double count = n.cells(i, j);
            if (count < 1.0) {
                Surfaces[5][i][j] = Surfaces[4][i][j] = 0.0;
                continue;
            }
            n.pressure(i, j) /= count;
            const double mu = u(i, j) / count, mv = v(i, j) / count;
            n.speed2(i, j) = mu * mu + mv * mv;
            Surfaces[5][i][j] = n.pressure(i, j);
            Surfaces[4][i][j] = n.speed2(i, j);
        }
    return n;
}

struct Reference {
    int i, j;
};

// The G 6 node (the middle of the outflow line when none is given), held to
// the nodes that get a surface pressure.
Reference reference_node(Boogie& log)
{
    if (iSurf == 0) return {xnumber, std::max(ynumber / 2, 1)};
    const Reference r{std::clamp(iSurf, 1, xnumber), std::clamp(jSurf, 1, ynumber)};
    if (r.i != iSurf || r.j != jSurf)
        log.print("Reference node (%d,%d) of G 6 lies outside the surface nodes: (%d,%d) is used\n", iSurf, jSurf, r.i, r.j);
    return r;
}

// The half cell lengths along the middle grid line of the cells i, which
// the least depth a node keeps rests on.
double half_lengths(PlaneRange cells)
{
    const int jm = std::max(ynumber / 2, 2);
    double sum = 0.0;
    for (int i = cells.first; i <= cells.last; ++i) sum += m_dist_x[i][jm][0];
    return sum;
}

// Least depth a node keeps: F 23, else 3 % of the mean half cell length
// along the middle grid line (their sum over all cells given).
double minimum_depth(double half_length_sum)
{
    if (FillCriteria >= 1e-5) return FillCriteria;
    return 0.03 * half_length_sum / std::max(xnumber - 1, 1);
}

// The node rows of plan fields that this rank did not compute take those
// of the ranks that did: each row comes from one rank, added to zeros (all
// fields in one sum).
void share_node_rows(std::initializer_list<Field2> fields, PlaneRange nodes)
{
    std::vector<double> all;
    for (const Field2& field : fields)
        for (int i = 0; i < field.extent(0); ++i) {
            // Rows outside the node lines hold the same on every rank: the first's.
            const bool mine = (i >= nodes.first && i <= nodes.last) || ((i < 1 || i > xnumber) && rank() == 0);
            for (int j = 0; j < field.extent(1); ++j) all.push_back(mine ? field[i][j] : 0.0);
        }
    ordered_sums(all);
    std::size_t n = 0;
    for (const Field2& field : fields)
        for (int i = 0; i < field.extent(0); ++i)
            for (int j = 0; j < field.extent(1); ++j) field[i][j] = all[n++];
}

// Nodes of a column may rise or fall by much more than the water's speed
// could follow (the first moves from a level start, a column held at the
// least depth): its velocities change by at most this factor in one move.
constexpr double LargestSpeedChange = 2.0;

// What the flow held on the columns before a move: the depth of every
// column and, when the pressure carries the weight of the water, the level
// of every cell centre.
struct ColumnsBefore {
    NodeGrid depth;
    std::vector<double> centres;
};

ColumnsBefore columns_before(bool weight_in_pressure, PlaneRange cells)
{
    ColumnsBefore b;
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            b.depth(i, j) = column_depth(i, j);
            if (weight_in_pressure)
                for (int k = 2; k <= znumber; ++k) b.centres.push_back(centre_level(i, j, k));
        }
    return b;
}

// The flow the solver holds, carried onto the stretched columns, so that the
// next call measures the surface and not the move itself.
//
// F 36 2 and 3 move after every iteration.  The water of a column is then
// stretched with it: its horizontal velocities scale with the old depth over
// the new, and the move leaves every column's discharge as it was.  Otherwise
// the pressure correction that follows sees a move of 2 % as a mass defect of
// 2 % of the discharge, answers it with a kick of the pressure under the
// surface, and the next move reads the kick as a level error the other way:
// F 36 2 sawed up and down on the straight channel for ever.  F 36 0 leaves
// IterSurface iterations between moves for the pressure correction to take
// the defect up, and keeps its velocities (carried, they cost the examples
// 1 to 4 % more iterations).
//
// With F 36 3 the pressure carries the weight of the water.  A move does not
// change the piezometric head p + rho g z the flow has built, so each cell's
// pressure falls by rho g times the rise of its centre, and the pressure at
// the surface by rho g times the rise of the surface: the next call sees only
// the part of the level error the move left (none with RelaxSurface 1).
// Without this the cells kept their pressure while their column rose, the
// next call found the same error and moved the surface by it once more.
void carry_flow(const ColumnsBefore& before, Layers layers, bool weight_in_pressure, PlaneRange cells)
{
    const bool stretch_water = FlagTFS == 2 || FlagTFS == 3;
    std::size_t n = 0;
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            const double depth = column_depth(i, j);
            const double ratio = std::clamp(before.depth(i, j) / std::max(depth, 1e-10), 1.0 / LargestSpeedChange, LargestSpeedChange);
            if (stretch_water)
                for (int k = layers.first; k <= layers.last; ++k) {
                    xvel[i][j][k] *= ratio;
                    yvel[i][j][k] *= ratio;
                }
            if (!weight_in_pressure) continue;
            for (int k = 2; k <= znumber; ++k) Pres[i][j][k] -= SpecificWeight * (centre_level(i, j, k) - before.centres[n++]);
            // The running mean of the surface pressure (F 143) stands for it.
            if (PresRegres > 0) Pres[i][j][znumber + 1] -= SpecificWeight * (depth - before.depth(i, j));
        }
}

}  // namespace

void move_surface(Layers layers)
{
    Boogie log;
    log.require(-3);
    if (FlagTFS == 2 && TimeStep > TransientTimeStepLimit && FlagTSC == 0) stime += TimeStep;
    const int z = znumber;

    // The cells whose top pressures this rank takes and the node lines it
    // moves: all of them, or on ranks that keep their own planes the held
    // cells and the node lines of its own cells (the first rank's from 1).
    const bool parted = !grid_whole_here();
    const PlaneRange cells = parted ? held_of(2, xnumber) : PlaneRange{2, xnumber};
    const PlaneRange lines = parted ? PlaneRange{rank() == 0 ? 1 : own_planes().first, own_planes().last} : PlaneRange{1, xnumber};
    const NodeValues nodes = node_values(surface_pressures(layers, cells), layers, cells, lines);
    if (parted) {
        share_node_rows({Surfaces[5], Surfaces[4]}, lines);
    }
    const Reference ref = reference_node(log);
    const bool ref_here = ref.i >= lines.first && ref.i <= lines.last;
    double z_ref = ref_here ? zval[ref.i][ref.j][z] : 0.0, p_ref = ref_here ? nodes.pressure(ref.i, ref.j) : 0.0;
    double half_length_sum = half_lengths(parted ? own_planes() : PlaneRange{2, xnumber});
    if (parted) {
        std::vector<double> sums{z_ref, p_ref, half_length_sum};
        ordered_sums(sums);
        z_ref = sums[0];
        p_ref = sums[1];
        half_length_sum = sums[2];
    }
    const bool weight_in_pressure = FlagTFS == 3 && !layers.column();  // the columns carry no weight of water

    // Level errors, and their mean share of the depth as the measure of
    // convergence.  A node can fall no lower than the least depth: of an
    // error that would take it lower only the part down to that depth
    // counts, so that a dry bank held as a shelf of the least depth (whose
    // pressure asks for a level under its bed) lets the surface settle.
    const double least = minimum_depth(half_length_sum);
    NodeGrid error;
    double measure = 0.0;
    int counted = 0;
    for (int i = lines.first; i <= lines.last; ++i)
        for (int j = 1; j <= ynumber; ++j) {
            if (nodes.cells(i, j) < 1.0) continue;
            double e = (nodes.pressure(i, j) - p_ref) * InverseRhoG;
            if (!weight_in_pressure) e -= zval[i][j][z] - z_ref;
            error(i, j) = e;
            const double depth = node_depth(i, j);
            measure += std::fabs(std::max(e, std::min(least - depth, 0.0))) / std::max(depth, 1e-10);
            ++counted;
        }
    if (parted) {
        std::vector<double> sums{measure, static_cast<double>(counted)};
        ordered_sums(sums);
        measure = sums[0];
        counted = static_cast<int>(sums[1]);
    }
    measure /= std::max(counted, 1);
    SurfaceMeasure = measure;
    SurfaceSettled = measure < SurfaceConvergenceCrit;
    if (SurfaceSettled) {
        log.print("Surface not updated, Convergence = %lf\n", measure);
        return;
    }

    // The move: relaxed, limited where the water is fast, never below the least depth.
    const EndFluxes before = end_fluxes(layers);
    const ColumnsBefore columns = columns_before(weight_in_pressure, cells);
    const NodeGrid held = roof_nodes();
    int floored = 0, floor_i = 0, floor_j = 0;
    for (int i = lines.first; i <= lines.last; ++i)
        for (int j = 1; j <= ynumber; ++j) {
            if (nodes.cells(i, j) < 1.0 || held(i, j) > 0.0) continue;
            const double depth = node_depth(i, j);
            double rise = RelaxSurface * error(i, j);
            if (nodes.speed2(i, j) > FastNodeSpeed2) rise = std::clamp(rise, -FastNodeShare * depth, FastNodeShare * depth);
            if (depth + rise < least) {
                rise = least - depth;
                if (floored++ == 0) floor_i = i, floor_j = j;
            }
            relevel_column(i, j, rise);
        }
    if (parted) {
        // The node lines beside the own ones (and the one below the held
        // planes) from the neighbours; the first nodes held in rank order.
        exchange_ghost_planes(zval, HeldPlanes + 1);
        const std::vector<double> all = gathered({static_cast<double>(floored), static_cast<double>(floor_i), static_cast<double>(floor_j)});
        floored = 0;
        for (std::size_t r = 0; r + 2 < all.size(); r += 3) {
            if (floored == 0 && all[r] > 0) floor_i = static_cast<int>(all[r + 1]), floor_j = static_cast<int>(all[r + 2]);
            floored += static_cast<int>(all[r]);
        }
    }
    if (floored > 0) log.print("Surface held at the minimum depth %lf m in %d nodes, first (%d,%d)\n", least, floored, floor_i, floor_j);
    copy_end_levels();
    carry_flow(columns, layers, weight_in_pressure, cells);
    metric();
    smetric();

    const EndScaling ends = keep_end_discharges(before, log, layers);
    boundary_values(layers);
    fluxes_on_held_planes(layers);
    FlagGridChange = 1;
    if (FlagPrint == 0) {
        log.print("Inflow ratio change for outflow = %lf\n", ends.out_ratio);
        log.print("Flux1o = %e, Flux1 = %e, Flux2 = %e\n", before.in, ends.after.in, ends.after.out);
        log.print("Convergence = %lf\n", measure);
    }
}

void surface()
{
    move_surface(water_layers());
}

bool steady_surface_settled()
{
    const bool moved_every_iteration = FlagTFS == 2 || FlagTFS == 3;
    const bool moved_within_run = FlagTFS == 0 && IterSurface <= last_iteration();
    return FlagRoof != 1 || !(moved_every_iteration || moved_within_run) || SurfaceSettled;
}

}  // namespace zefra
