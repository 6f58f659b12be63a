// The steps every flow equation takes in an outer iteration, on either
// layer: the water cells of the 3D solver or the columns of the
// depth-averaged one (layers.h).  The outer iteration and the two forms of
// its momentum, pressure and turbulence steps are built from them.
// Reads and writes what each step names: the coefficients (wap, source,
// invAP, invAPC, invFlow, iAp), the flow fields and their old time levels,
// MaxResidual; the log for the debug dump and the specific energy.
#pragma once

#include <functional>

#include "engine/flow3d/discrete_equation.h"
#include "engine/grid/layers.h"
#include "engine/grid/slabs.h"
#include "engine/state/field_array.h"
#include "engine/state/state_grid.h"

namespace zefra {

// Calls body(i, j, k) for every cell of the layers on the planes `planes`:
// the water cells on the worker threads in parallel mode, each thread on its
// own planes of i; the columns serially.
template <class Body>
void each_cell(Layers layers, PlaneRange planes, Body body)
{
    if (layers.column()) {
        for (int i = planes.first; i <= planes.last; ++i)
            for (int j = 2; j <= ynumber; ++j) body(i, j, 0);
        return;
    }
    split_cells(planes, [&body, layers](int i1, int i2) {
        for (int i = i1; i <= i2; ++i)
            for (int j = 2; j <= ynumber; ++j)
                for (int k = layers.first; k <= layers.last; ++k) body(i, j, k);
    });
}

// The same on every plane.
template <class Body>
void each_cell(Layers layers, Body body)
{
    each_cell(layers, all_planes(), body);
}

// Sets phi to `value` on the layers, ghost cells included: the whole field
// for the water cells, index 0 of every column for the columns.
void fill_layers(const Field3& phi, Layers layers, double value);

// wap and source of a new equation: zero.
void clear_equation(Layers layers);

// The k equation, then the epsilon equation (`epsilon_step` may be null: a
// one-equation model).  In turn (K 7 S, the default) epsilon is assembled
// with the k just solved; joined (K 7 J) from the k the iteration started
// with, as k is from its epsilon.  In turn, the new k feeds back into the
// epsilon sink and source at once, and with k and epsilon relaxed above 0.8
// the two swing between two states instead of converging.  Reads
// TurbulenceCoupling; keeps the held planes of kinen aside meanwhile.
void k_then_epsilon(const std::function<void()>& k_step, const std::function<void()>& epsilon_step);

// Under-relaxation: wap = (neighbours + wap) / r, source += (1 - r) wap phi,
// on the equation's planes (linear_solvers.h); r is `factor`, or in columns
// shallower than a quarter of the deepest of their cross-section at most
// ShallowRelaxationLimit when that is set.
void under_relax(const DiscreteEquation& eq, double factor);

// Sources of equation e at the openings of block joints (G 7 sides 11 ...):
// the boundary values of the joint in the source, the water entering there
// in the central coefficient.
void joint_sources(int e, Layers layers);

// The cells of every out-block get a central coefficient of 1e30: their
// value is driven to zero.
void out_block_coefficients(Layers layers);

// With exactly one out-block its cells are set to zero after the solve.
void clear_single_out_block(const Field3& phi, Layers layers);

// What the x momentum's coefficients give the pressure correction besides
// invAP: invFlow for the Rhie-Chow weights of F 21 below 0 and invAPC for
// SIMPLEC (K 9 other than 'Y').
void flux_weights(const DiscreteEquation& momentum);

// The residual, the block correction of K 5 and the solver sweeps of K 4 of
// flow equation e (momentum, k, epsilon): the point solver over second
// neighbours, with K 10 'Y' and on the columns, else the line solver.
void solve_flow_equation(const DiscreteEquation& eq, int e);

// The same for the pressure correction (equation 4), whose field starts
// from zero and whose block correction comes before every sweep (K 5 mode 1)
// or the first (modes 5, 6, 7).
void solve_pressure_correction(const DiscreteEquation& eq);

// The coefficients of equation e at the cells of the G 14 data sets, to the log.
void debug_dump(const CField3& phi, int e, Layers layers);

// The mass defect the pressure correction left in `source`: its sum and the
// cell of its largest magnitude (the first in i, j, k order).
struct Defect {
    double total = 0.0, largest = -1.0;
    int i = 2, j = 2, k = 2;
    double u = 0.0, v = 0.0, w = 0.0;  // the velocities of that cell
};
Defect continuity_defect(Layers layers);

// "Specifice energy for section ..." of the section G 9 names, to the log.
void specific_energy(Layers layers);

// The velocities, k and epsilon of the inner cells (and the top cells' mass
// defect of a transient surface) become the old time level, the old one the
// level before, for the second-order time term; at the first step of a run
// both take the present values.
void shift_time_levels(Layers layers, bool first_of_run);

// The cyclic channel: the outflow profile becomes the inflow, with the inflow
// discharge kept.
void recycle_outflow_profile(Layers layers);

}  // namespace zefra
