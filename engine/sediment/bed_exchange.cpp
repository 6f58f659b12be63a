// Bed cells of the transient morphology.  Over a step of length dt the bed
// of a column gains, of size l (m of bed),
//
//     D_l = settle_l - per_conc_l c_l,
//
// the imbalance of the bed cell's transient equation.  The bed cell is held
// at the formula's equilibrium c_l = f'_l c_bed,l, where f'_l is the fraction
// of the active layer after the exchange: with the total change D = sum D_l,
//
//     erosion (D < 0):    the inactive layer refills R = min(-D, inactive)
//     active after:       T = t + D + R
//     grains of size l:   f'_l T = f_l t + g_l R + D_l
//
// so that c_l = c_bed,l (f_l t + g_l R + settle_l) / (T + per_conc_l c_bed,l),
// between what merely settles (floor) and the whole stock of the size.  Each
// c_l falls as the assumed D rises; sum D_l(D) - D is positive when
// everything is assumed eroded and not positive when everything is assumed
// settled, and the root between is found by false position with the
// Illinois correction.  Taking the fractions at the
// start of the step instead lets a long step empty the active layer of a
// size in one step and refill it the next.
#include "engine/sediment/bed_exchange.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/sediment/size_equation.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

constexpr double Negligible = 1e-30;  // concentrations below this are 0
constexpr double Thin = 1e-15;        // m: an active layer this thin holds nothing
constexpr int MaxIterations = 200;

int sizes()
{
    return std::min(lnumber, SizeCapacity - 1);
}

// The bed cell concentrations when the column's total change is `delta`;
// returns the change they give less `delta`.
double imbalance(const BedColumn& b, const BedCellSize* s, int L, double delta, double* c)
{
    const double refill = delta < 0.0 ? std::min(-delta, b.inactive) : 0.0;
    const double after = b.active + delta + refill;
    double gained = 0.0;
    for (int l = 1; l <= L; ++l) {
        const double stock = b.f[l] * b.active + b.g[l] * refill;
        const double all = s[l].per_conc > 0.0 ? (s[l].settle + stock) / s[l].per_conc : std::numeric_limits<double>::infinity();
        double value = after > Thin ? s[l].equilibrium * (stock + s[l].settle) / (after + s[l].per_conc * s[l].equilibrium) : all;
        value = std::max({std::min(value, all), s[l].floor, 0.0});
        c[l] = value;
        gained += s[l].settle - s[l].per_conc * value;
    }
    return gained - delta;
}

}  // namespace

void bed_cell_concentrations(const BedColumn& b, const BedCellSize* s, int L, double* c)
{
    double active = 0.0, inactive = 0.0, settle = 0.0;
    for (int l = 1; l <= L; ++l) {
        active += b.f[l] * b.active;
        inactive += b.g[l] * b.inactive;
        settle += std::max(s[l].settle, 0.0);
    }
    const double scale = b.active + b.inactive + settle + 1e-30;
    // Below everything eroded the balance is positive, above everything
    // settled it is not.
    double lo = -(active + inactive) - 1e-12 * scale, hi = settle + 1e-12 * scale;
    double f_lo = imbalance(b, s, L, lo, c), f_hi = imbalance(b, s, L, hi, c);
    double best = std::fabs(f_lo) < std::fabs(f_hi) ? lo : hi;
    if (f_lo > 0.0 && f_hi < 0.0) {
        int side = 0;
        for (int n = 0; n < MaxIterations && hi - lo > 1e-14 * scale; ++n) {
            const double delta = (lo * f_hi - hi * f_lo) / (f_hi - f_lo);
            const double rest = imbalance(b, s, L, delta, c);
            best = delta;
            if (std::fabs(rest) <= 1e-15 * scale) break;
            if (rest > 0.0) {
                lo = delta, f_lo = rest;
                if (side == 1) f_hi *= 0.5;
                side = 1;
            } else {
                hi = delta, f_hi = rest;
                if (side == -1) f_lo *= 0.5;
                side = -1;
            }
        }
    }
    imbalance(b, s, L, best, c);
    for (int l = 1; l <= L; ++l)
        if (c[l] < Negligible) c[l] = 0.0;
}

void set_bed_cells()
{
    const int L = sizes();
    const double dt = TimeStep;
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            if (OBlok[i][j][2] == 0) continue;
            const double storage = 2.0 * m_armap[i][j] * m_dist_z[i][j][2] / dt;
            const double per_volume = dt / (m_armap[i][j] * ConvCoef);
            BedColumn layers;
            layers.active = bedgrain[0][i][j];
            layers.inactive = BedGrainOriginal[0][i][j];
            BedCellSize size[SizeCapacity];
            for (int l = 1; l <= L; ++l) {
                layers.f[l] = bedgrain[l][i][j];
                layers.g[l] = BedGrainOriginal[l][i][j];
                const CellExchange e = cell_exchange(l, i, j, 2);
                const double in = e.in + storage * conc_old[l][i][j][2];
                size[l] = {per_volume * in, per_volume * (e.out_coefficients + storage), conc[l][i][j][0], in / ap[l][i][j][2]};
            }
            double c[SizeCapacity] = {};
            bed_cell_concentrations(layers, size, L, c);
            for (int l = 1; l <= L; ++l) conc[l][i][j][2] = conc[l][i][j][1] = c[l];
        }
}

}  // namespace zefra
