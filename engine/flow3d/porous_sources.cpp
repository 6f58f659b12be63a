// Porous bed and plant sources of the momentum, k and epsilon equations.
//
// extra_source: each column carries a porous layer of four levels
// L0 <= L1 <= L2 <= L3 with the porosities P0 ... P3 at them.  Walking a
// column down from the surface, the cells whose top lies below L3 are in the
// layer: the first of them under free water gets the log-law friction of its
// top face, every other one the drag 3 rho (1 - n) / n^3 u|u| / d of a bed of
// grains of size d and porosity n.  k is held at 0.02 m2/s2 in the layer (the
// first cell under free water takes the k of a wall layer instead), epsilon at
// the value of a wall layer as high as the cell.
//
// extra_sourceDLL: rigid stems, N per m2 of bed, of diameter D and drag
// coefficient C_D, drag the horizontal flow by 1/2 rho C_D N D |u_h| u per unit
// volume (the established law of emergent stems; the vertical flow runs along
// them and feels no form drag).  The work of that drag feeds the wakes behind
// the stems: k gains C_k times it, epsilon C_eps epsilon / k times it.
//
// The files `porosity` and `vegdata` are read by input/porous_files on the
// first call; the log is opened only for the errors that end the run.
#include "engine/flow3d/porous_sources.h"

#include <algorithm>
#include <cmath>

#include "engine/common/boogie.h"
#include "engine/common/physics.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"
#include "engine/grid/columns.h"
#include "engine/grid/ranks.h"
#include "engine/input/porous_files.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_porous.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_turbulence.h"
#include "engine/turbulence/model_constants.h"

namespace zefra {

namespace {

const double LogLawFactor = rough_wall_log(1.0, 1.0);  // E of the rough-wall law at y = ks
constexpr double CMu75 = 0.1643168;          // C_mu^0.75
constexpr double LayerK = 0.02;              // k held in the porous layer, m2/s2
constexpr double Fixed = 1e30;               // central coefficient that holds a value
constexpr double SmallK = 1e-9;              // floor of k under the square roots

double cell_top(int i, int j, int k)
{
    return corner_mean(i, j, [k](int a, int b) { return zval[a][b][k]; });
}

double cell_height(int i, int j, int k)
{
    return cell_top(i, j, k) - cell_top(i, j, k - 1);
}

double cell_volume(int i, int j, int k)
{
    return 2.0 * m_armap[i][j] * m_dist_z[i][j][k];
}

const Field3& velocity_of(int equation)
{
    return equation == 1 ? xvel : equation == 2 ? yvel : zvel;
}

// Shear velocity of the wall layer from its k: sqrt(0.3 k).
double shear_velocity(double k)
{
    return std::sqrt(300.0 * std::max(k, SmallK)) / 31.62;
}

// ---------------------------------------------------------------------------
// The porous layer
// ---------------------------------------------------------------------------

// Transient morphology: the layer follows the bed, three layers of the bed
// cell's half height below it.
void layer_under_moving_bed()
{
    const PlaneRange cells = all_planes();  // the planes this rank computes
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            const double top = corner_mean(i, j, [](int a, int b) { return zval[a][b][0]; }), h = blevel[i][j];
            set_porous_layer(i, j, {top - 3.0 * h, top - 2.0 * h, top - h, top}, {MinPorosity, RoughPoros1, RoughPoros2, 1.0});
        }
    FlagInitPoros = 1;  // the layer exists now, file or no file
}

// Porosity at level z inside the layer of column (i, j), and the level index
// m of the layer it lies in (0 below L0).
double layer_porosity(int i, int j, double z, int& m)
{
    const Field1 L = LevPorosBed[i][j], P = PorosityBed[i][j];
    if (z < L[0]) {
        m = 0;
        return MinPorosity;
    }
    m = 3;
    for (int n = 1; n <= 3; ++n)
        if (z < L[n]) {
            m = n;
            break;
        }
    // Levels rise, so the span is negative; its guard keeps the sign.
    const double t = std::clamp((z - L[m]) / std::min(L[m - 1] - L[m], -1e-6), 0.0, 1.0);
    return std::max((1.0 - t) * P[m] + t * P[m - 1], MinPorosity);
}

// Grain size of the drag law in cell (i, j, k) of layer level m (F 25).
double grain_size(int i, int j, int k, int m)
{
    const Field1 L = LevPorosBed[i][j];
    switch (DiamPoros) {
    case 0: return std::max(L[m] - L[0], Xks[i][j]);
    case 1: return std::max(0.33 * (L[m] - L[0]), Xks[i][j]);
    case 2: return 2.0 * blevel[i][j];
    case 3: return std::max(L[m] - L[0], blevel[i][j]);
    case 4: {
        double d = m_dist_z[i][j][k];
        for (int n = 3; n < k; ++n) d += 2.0 * m_dist_z[i][j][n];
        return d;
    }
    default: return Xks[i][j];
    }
}

// Calls cell(k, first) for the cells of column (i, j) inside the layer, from
// the top down; `first` marks the first one when free water lies above it.
template <class Cell>
void layer_cells_downwards(int i, int j, Cell cell)
{
    const double top = LevPorosBed[i][j][3];
    bool reached = false;
    for (int k = znumber; k >= 2; --k) {
        if (cell_top(i, j, k) >= top) continue;
        cell(k, !reached && k < znumber);
        reached = true;
    }
}

void porous_momentum()
{
    const Field3& phi = velocity_of(Equation);
    const PlaneRange cells = all_planes();  // the planes this rank computes
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j)
            layer_cells_downwards(i, j, [&](int k, bool first) {
                // Log-law friction on the top face of the layer.
                if (first) {
                    wap[i][j][k] += WaterDensity * shear_velocity(kinen[i][j][k]) * Xkappa * m_armap[i][j] / LogLawFactor;
                    return;
                }
                // Quadratic drag of the grains, implicit in proportion to RelaxPorosity.
                int m;
                const double n = layer_porosity(i, j, cell_top(i, j, k), m);
                const double d = std::max(grain_size(i, j, k, m), 1e-9);
                const double u = phi[i][j][k];
                const double speed = std::sqrt(xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k] + zvel[i][j][k] * zvel[i][j][k]);
                const double c = cell_volume(i, j, k) * 3.0 * WaterDensity * (1.0 - n) / (n * n * n + 1e-7) * speed / d;
                wap[i][j][k] += RelaxPorosity * c;
                source[i][j][k] += (RelaxPorosity - 1.0) * c * u;
            });
}

void porous_k()
{
    const PlaneRange cells = all_planes();  // the planes this rank computes
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j)
            layer_cells_downwards(i, j, [&](int k, bool first) {
                if (first) {
                    // The k of a wall layer under the shear of the free water above.
                    const double kk = kinen[i][j][k], dz = cell_height(i, j, k), volume = cell_volume(i, j, k);
                    const double speed2 = xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k] + zvel[i][j][k] * zvel[i][j][k];
                    const double wall = LogLawFactor / Xkappa;
                    wap[i][j][k] += std::sqrt(std::max(kk, SmallK)) * WaterDensity * CMu75 * wall / dz * volume;
                    source[i][j][k] += WaterDensity * shear_velocity(kk) / wall * speed2 / dz * volume;
                    return;
                }
                wap[i][j][k] += Fixed;
                source[i][j][k] += Fixed * LayerK;
            });
}

// Epsilon of a wall layer as high as the cell, C_mu^0.75 k^1.5 / (kappa dz),
// from the bed up to the top of the layer (and never past the top cell).
void porous_epsilon()
{
    const PlaneRange cells = all_planes();  // the planes this rank computes
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber && cell_top(i, j, k) <= LevPorosBed[i][j][3]; ++k) {
                const double kk = std::max(kinen[i][j][k], SmallK);
                wap[i][j][k] += Fixed;
                source[i][j][k] += kk * std::sqrt(kk) * Fixed * CMu75 / (cell_height(i, j, k) * Xkappa);
            }
}

// ---------------------------------------------------------------------------
// Plants
// ---------------------------------------------------------------------------

// Value of a plant quantity at level z of the column (inside L0 ... L3).
double plant_value(const PlantColumn& c, const double (&value)[4], double z)
{
    int m = 1;
    while (m < 3 && z > c.level[m]) ++m;
    const double span = c.level[m] - c.level[m - 1];
    const double t = span > 1e-12 ? std::clamp((z - c.level[m - 1]) / span, 0.0, 1.0) : 1.0;
    return (1.0 - t) * value[m - 1] + t * value[m];
}

// Spreads the columns over their cells as the cells stand now: a cell gets
// the values at the middle of its part inside L0 ... L3, its stem number and
// its solid share scaled by that part's share of its height.
void spread_plants()
{
    const PlaneRange cells = all_planes();  // the planes this rank computes
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            const PlantColumn& c = plant_column(i, j);
            for (int k = 2; k <= znumber; ++k) {
                const double bottom = cell_top(i, j, k - 1), top = cell_top(i, j, k);
                const double low = c.given ? std::max(bottom, c.level[0]) : 0.0, high = c.given ? std::min(top, c.level[3]) : 0.0;
                if (high <= low) {
                    Porosity[i][j][k] = 1.0;
                    StemNumber[i][j][k] = StemDiameter[i][j][k] = DragCoeff[i][j][k] = EpsilonCoeff[i][j][k] = 0.0;
                    continue;
                }
                const double share = (high - low) / std::max(top - bottom, 1e-12), z = 0.5 * (low + high);
                Porosity[i][j][k] = std::max(1.0 - share * (1.0 - plant_value(c, c.porosity, z)), MinPorosity);
                StemNumber[i][j][k] = share * plant_value(c, c.stems, z);
                StemDiameter[i][j][k] = plant_value(c, c.diameter, z);
                DragCoeff[i][j][k] = plant_value(c, c.drag, z);
                EpsilonCoeff[i][j][k] = plant_value(c, c.eps, z);
            }
        }
}

double horizontal_speed(int i, int j, int k)
{
    return std::hypot(xvel[i][j][k], yvel[i][j][k]);
}

// 1/2 rho C_D N D times the cell volume: the drag of the cell over |u_h| u.
double stem_drag_factor(int i, int j, int k)
{
    return 0.5 * WaterDensity * DragCoeff[i][j][k] * StemNumber[i][j][k] * StemDiameter[i][j][k] * cell_volume(i, j, k);
}

template <class Body>
void plant_cells(Body body)
{
    const PlaneRange cells = all_planes();  // the planes this rank computes
    for (int i = cells.first; i <= cells.last; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k)
                if (StemNumber[i][j][k] > 0.0) body(i, j, k);
}

}  // namespace

void extra_source()
{
    if (FlagBedPoros != 1)
        log_and_end(-6, "Error, bed porosity attempted calcualted when\nF 7 data set not marked by P\n");
    const bool read = FlagInitPoros == 0 && read_porosity_file();
    if (!read && FlagTSC >= 1 && Equation == 1) {
        layer_under_moving_bed();
    } else if (!read && FlagInitPoros == 0) {
        Boogie log;
        log.print("Error, cannot open file 'porosity' ");
        log.close();
        set_status(mc_message, "cannot open file 'porosity' ");
        end_run(-7);
    }
    if (Equation >= 1 && Equation <= 3) porous_momentum();
    if (Equation == 5) porous_k();
    if (Equation == 6) porous_epsilon();
}

void extra_sourceDLL()
{
    const bool first = FlagInitVeg == 0;
    if (first) read_vegdata();
    // The cells move with the surface and the bed: the plants are spread anew
    // once per iteration.
    if (first || Equation == 1) spread_plants();

    if (Equation == 1 || Equation == 2) {
        const Field3& phi = velocity_of(Equation);
        plant_cells([&](int i, int j, int k) {
            // Newton form of the quadratic drag: implicit 2 c, explicit c u.
            const double c = stem_drag_factor(i, j, k) * horizontal_speed(i, j, k);
            wap[i][j][k] += 2.0 * c;
            source[i][j][k] += c * phi[i][j][k];
        });
    }
    if ((Equation == 5 || Equation == 6) && k_epsilon_model()) {
        // F 194 sets the share of the drag work that becomes k; without it all does.
        const double share = TurbCoeffVeg > 0.0 ? TurbCoeffVeg : 1.0;
        plant_cells([&](int i, int j, int k) {
            const double s = horizontal_speed(i, j, k);
            const double work = share * stem_drag_factor(i, j, k) * s * s * s;
            source[i][j][k] += Equation == 5 ? work : EpsilonCoeff[i][j][k] * epsilon[i][j][k] / (kinen[i][j][k] + 1e-20) * work;
        });
    }
}

}  // namespace zefra
