// Plot files: Tecplot ASCII point format and legacy VTK structured grids.
//
// Plot points of the 3D files are the cell centres of a block in plan, with
// one more row of points on each outline face (the inflow and outflow
// planes, the banks, a block joint) and, over the depth, the bed (k = 1),
// the cell centres (k = 2 ... znumber) and the surface (k = znumber+1).  A
// grid with side blocks is written block by block: one Tecplot zone, or one
// VTK file, per block, each with its own points, so that no cell is drawn
// across a joint.
//
// Values on the outline are those the engine works with there: velocities
// of the boundary cells (no slip on banks and bed, the inflow profile, the
// outflow copy); k, epsilon, eddy viscosity and concentrations of those
// cells on the inflow and outflow planes, and of the nearest inner cell on
// banks and bed, as the wall laws use them; the bed shear and the other bed
// quantities of the nearest inner column; the pressure extrapolated
// linearly from the two nearest inner cells.  On the surface layer cell
// quantities come from the top cell.
//
// Numbers are written so that any reader takes them: a value that is not a
// number is written as 0 and one beyond the range of a float is held at it,
// since the VTK files declare float data.  VTK scalar names are single words
// (blanks become underscores): a legacy VTK reader ends a name at a blank.
#include "engine/output/plot_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/common/grain_sizes.h"
#include "engine/common/output_file.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"
#include "engine/grid/columns.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_output.h"
#include "engine/state/state_plugins.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_run.h"
#include "engine/state/state_sediment.h"
#include "engine/state/state_tables.h"
#include "engine/state/state_turbulence.h"
#include "engine/turbulence/model_constants.h"

namespace zefra {

namespace {

constexpr char Quote = 34;
constexpr double FloatLimit = 3.0e38;

// A value every reader takes: not-a-number as 0, beyond a float's range held.
double printable(double v)
{
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, -FloatLimit, FloatLimit);
}

// The name of a plot file: the fixed name, or the next name of its series.
std::string plot_file_name(const char* fixed, const char* stem, const char* extension)
{
    return PrintRes != 0 && stem ? next_series_name(stem, extension) : std::string(fixed);
}

// A plot file that cannot be opened ends the run with status -3.
void require_open(const OutputFile& out)
{
    if (out.is_open()) return;
    set_statusf(mc_message, "cannot open file '%s' ", out.name().c_str());
    end_run(-3);
}

// A complete plot file takes its name and counts among the files written.
void finish(OutputFile& out, const char* status)
{
    out.commit();
    account_file(out.name().c_str());
    set_status(mc_message, status);
}

// The whole title of the run (from its second character), with double quotes
// replaced so that it cannot end a quoted Tecplot string; a write of a flow
// that has not converged adds what it shows in brackets ("(intermediate,
// iteration 300, not converged)").
std::string title_text()
{
    std::string text = PlotTitle.empty() ? std::string(Title + 1) : PlotTitle;
    if (PlotNote[0]) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += std::string(text.empty() ? "(" : " (") + PlotNote + ")";
    }
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

// A block of the plot: its cells first ... last along i.  Its points run over
// a row on the low outline face, one row per cell and a row on the high
// outline face; number 0 is the main block, the side blocks follow in the
// order of their joints.
struct PlotBlock {
    int number = 0;
    int first = 2, last = 2;

    int rows() const { return last - first + 3; }
    bool outline_row(int r) const { return r == 0 || r == rows() - 1; }
    // The nearest inner cell of row r.
    int cell(int r) const { return std::clamp(first + r - 1, first, last); }
    // The cell whose velocities row r shows: the inflow and outflow cells of
    // the grid where the row lies on them, else the nearest inner cell.
    int velocity_cell(int r) const
    {
        if (r == 0) return number == 0 ? 1 : first;
        if (r == rows() - 1) return last == xnumber ? xnumber + 1 : last;
        return first + r - 1;
    }
};

// The blocks of the grid along i: the main block up to the first joint line,
// then one block after each joint line.
std::vector<PlotBlock> plot_blocks()
{
    std::vector<int> joints;
    for (int b = 1; b <= MBNo && b < MultiBlockCapacity; ++b)
        if (MBSkjot[b] >= 1 && MBSkjot[b] < xnumber) joints.push_back(MBSkjot[b]);
    std::sort(joints.begin(), joints.end());
    joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
    std::vector<PlotBlock> blocks;
    int first = 2;
    for (std::size_t n = 0; n <= joints.size(); ++n) {
        const int last = n < joints.size() ? joints[n] : xnumber;
        if (first <= last) blocks.push_back({static_cast<int>(n), first, last});
        if (n < joints.size()) first = joints[n] + 1;
    }
    if (blocks.empty()) blocks.push_back({0, 2, std::max(xnumber, 2)});
    return blocks;
}

// Node (line, n) of a block as its cells see it: the low line of a side
// block is the edge of the main block it joins; the ghost lines n = 0 and
// ynumber+1 copy the banks.
NodeIndex block_node(const PlotBlock& b, int line, int n)
{
    n = std::clamp(n, 1, ynumber);
    if (b.number > 0 && line == b.first - 1 && MBNo > 0)
        return n < ynumber ? cell_corner(b.first, n + 1, 0, 0) : cell_corner(b.first, ynumber, 0, 1);
    return {line, n};
}

// Mean of a node quantity over the nodes of plot point (row r, j): the four
// corners of a cell, or the two nodes of an outline face.
template <class Level>
double point_mean(const PlotBlock& b, int r, int j, Level level_at)
{
    const int low = r == 0 ? b.first - 1 : (r == b.rows() - 1 ? b.last : b.first + r - 2);
    const int high = b.outline_row(r) ? low : low + 1;
    double sum = 0.0;
    for (int n : {j - 1, j})
        for (int line : {low, high}) {
            const NodeIndex node = block_node(b, line, n);
            sum += level_at(node.i, node.j);
        }
    return 0.25 * sum;
}

// A plot point: block, row, j (1 ... ynumber+1) and point layer k.
struct PlotPoint {
    const PlotBlock& block;
    int r, j, k;

    int i() const { return block.cell(r); }                     // nearest inner cell
    int jc() const { return std::clamp(j, 2, std::max(ynumber, 2)); }
    int kc() const { return std::clamp(k, 2, std::max(znumber, 2)); }
    // The cell whose velocities the point shows: on the inflow and outflow
    // planes the boundary cell, which holds the inflow values and the
    // outflow's copies of every transported quantity as well.
    int vi() const { return block.velocity_cell(r); }
};

double plan_x(const PlotBlock& b, int r, int j)
{
    return point_mean(b, r, j, [](int a, int n) { return xval[a][n]; });
}

double plan_y(const PlotBlock& b, int r, int j)
{
    return point_mean(b, r, j, [](int a, int n) { return yval[a][n]; });
}

double grid_line_level(const PlotBlock& b, int r, int j, int line)
{
    return point_mean(b, r, j, [line](int a, int n) { return zval[a][n][line]; });
}

// Height of plot point (r, j, k).
double point_z(const PlotBlock& b, int r, int j, int k)
{
    if (k == 1) return grid_line_level(b, r, j, 1);
    if (k == znumber + 1) return grid_line_level(b, r, j, znumber);
    return 0.5 * (grid_line_level(b, r, j, k) + grid_line_level(b, r, j, k - 1));
}

double water_level(const PlotPoint& p)
{
    return grid_line_level(p.block, p.r, p.j, znumber);
}

double bed_level(const PlotPoint& p)
{
    return grid_line_level(p.block, p.r, p.j, 1);
}

// Kinematic eddy viscosity of cell (i, j, k), m2/s.
double eddy_viscosity(int i, int j, int k)
{
    const double kk = kinen[i][j][k], e = epsilon[i][j][k];
    if (k_epsilon_model()) return CMu * kk * kk / (e + 1e-20);
    if (k_omega_model()) return kk / (e + 1e-20);
    if (one_equation_model()) return kk;
    return ArtEddyVisc / WaterDensity;
}

double horizontal_speed(int i, int j, int k)
{
    return std::hypot(xvel[i][j][k], yvel[i][j][k]);
}

// Mean of sqrt(u^2 + v^2) over the column and the Froude number of the mean.
double column_mean_speed(int i, int j)
{
    double sum = 0.0;
    for (int k = 2; k <= znumber; ++k) sum += horizontal_speed(i, j, k);
    return sum / (znumber - 1);
}

double froude(const PlotPoint& p)
{
    double half_depth = 0.0;
    for (int k = 2; k <= znumber; ++k) half_depth += m_dist_z[p.i()][p.jc()][k];
    return column_mean_speed(p.vi(), p.j) / std::sqrt(19.62 * half_depth + 1e-30);
}

double vertical_temperature_gradient(int i, int j, int k)
{
    if (!temp || k < 2 || k > znumber) return 0.0;
    const double dz = m_dist_z[i][j][k - 1] + 2.0 * m_dist_z[i][j][k] + m_dist_z[i][j][k + 1];
    return (temp[i][j][k + 1] - temp[i][j][k - 1]) / (dz + 1e-30);
}

// Plan distance between two plot points of a block.
double plan_distance(const PlotBlock& b, int r1, int j1, int r2, int j2)
{
    return std::hypot(plan_x(b, r1, j1) - plan_x(b, r2, j2), plan_y(b, r1, j1) - plan_y(b, r2, j2));
}

// Pressure at a plot point: the cell's own inside, and on the outline the
// straight line through the two nearest inner cells, taken on to the point
// (along i, across j and down to the bed, one after the other at corners).
// The surface layer shows the top cell.
double pressure_at(const PlotPoint& p)
{
    const PlotBlock& b = p.block;
    const int i = p.i(), j = p.jc(), k = p.kc();
    double v = Pres[i][j][k];
    if (p.k == 1 && znumber >= 3) {
        const double to_bed = m_dist_z[i][j][2], between = m_dist_z[i][j][2] + m_dist_z[i][j][3];
        v += (Pres[i][j][2] - Pres[i][j][3]) * to_bed / (between + 1e-30);
    }
    if ((p.j == 1 || p.j == ynumber + 1) && ynumber >= 3) {
        const int inner = p.j == 1 ? 3 : ynumber - 1, jn = p.j == 1 ? 2 : ynumber;
        const int r = std::clamp(p.r, 1, b.rows() - 2);
        const double ratio = plan_distance(b, r, p.j, r, jn) / (plan_distance(b, r, jn, r, inner) + 1e-30);
        v += (Pres[i][jn][k] - Pres[i][inner][k]) * ratio;
    }
    if (b.outline_row(p.r) && b.last > b.first) {
        const int r1 = p.r == 0 ? 1 : b.rows() - 2, r2 = p.r == 0 ? 2 : b.rows() - 3;
        const double ratio = plan_distance(b, p.r, j, r1, j) / (plan_distance(b, r1, j, r2, j) + 1e-30);
        v += (Pres[b.cell(r1)][j][k] - Pres[b.cell(r2)][j][k]) * ratio;
    }
    return v;
}

// The sediment over the non-erodible level the grid holds at a plot point:
// the mean over its nodes of bed level minus that level, not below 0.
double erodible_thickness(const PlotPoint& p)
{
    if (!Surfaces[3]) return 0.0;
    return point_mean(p.block, p.r, p.j, [](int a, int n) { return std::max(zval[a][n][1] - Surfaces[3][a][n], 0.0); });
}

// Value of a G 24 variable at a plot point; 0 where the quantity is not
// defined or not kept by this run.  Velocities come from the velocity cell
// of the point; transported quantities (k, epsilon, concentrations) from the
// same cell along i (the inflow values on the inflow plane) and the nearest
// inner cell across and over the depth; node quantities (levels, depth) from
// the point's own nodes; the bed and its shear from the nearest inner column.
double variable_value(const TecStrucRecord& r, const PlotPoint& p)
{
    const int i = p.i(), j = p.jc(), c = p.kc();
    const int vi = p.vi(), vj = p.j, vk = std::min(p.k, znumber);
    const int ti = vi;  // cell of the transported quantities along i
    const int b = r.size;
    switch (r.code) {
    case 'A': return D90a ? D90a[i][j] : 0.0;
    case 'D': return column_mean_speed(vi, vj);
    case 'L': return bedgrain ? bedgrain[0][i][j] : 0.0;
    case 't': return bedgrain && BedGrainOriginal ? bedgrain[0][i][j] + BedGrainOriginal[0][i][j] : 0.0;
    case 'l': return erodible_thickness(p);
    case 'F': return froude(p);
    case 'P': return Porosity ? Porosity[ti][j][c] : 0.0;
    case 'V':
    case 'u': return horizontal_speed(vi, vj, vk);
    case 'a': return d50(i, j, false);
    case 'J': return d50(i, j, true);
    case 'I': return 0.001 * gamaV[ti][j][c];
    case 'b': return Bedformheight[i][j];
    case 'c': return conc && b >= 0 && b < conc.extent(0) ? conc[b][ti][j][c] : 0.0;
    case 'd': return eddy_viscosity(ti, j, c);
    case 'e': return epsilon[ti][j][c];
    case 'f': return bedgrain && lnode >= 0 && lnode < bedgrain.extent(0) ? bedgrain[lnode][i][j] : 0.0;
    case 'g': return point_mean(p.block, p.r, p.j, [](int a, int n) { return std::max(Surfaces[0][a][n] - BedAtStart[a][n], 0.0); });
    case 'h': return Xks[i][j] / (water_level(p) - bed_level(p) + 1e-20);
    case 'i': return znumber - 1;
    case 'k': return kinen[ti][j][c];
    case 'm': return bedshear[i][j];
    case 'p': return pressure_at(p);
    case 'q': return comp && b >= 0 && b < comp.extent(0) ? comp[b][ti][j][c] : 0.0;
    case 'r': return Xks[i][j];
    case 's': return BedMove[i][j];
    case 'v': return water_level(p);
    case 'w': return zvel[vi][vj][vk];
    case 'x': return vertical_temperature_gradient(ti, j, c);
    case 'y': return water_level(p) - bed_level(p);
    case 'z': return bed_level(p);
    default: return 0.0;  // residuals (E, H, K, R, W) are not kept per cell
    }
}

// Tecplot title of a G 24 variable (with its quotes).
std::string tecplot_title(const TecStrucRecord& r)
{
    char text[80];
    const int a = r.level, b = r.size;
    switch (r.code) {
    case 'A': std::snprintf(text, sizeof text, "D90"); break;
    case 'D': std::snprintf(text, sizeof text, "Depth-averaged velocity"); break;
    case 'E': std::snprintf(text, sizeof text, "Residual epsilon %d ", a); break;
    case 'F': std::snprintf(text, sizeof text, "Froude number"); break;
    case 'H': std::snprintf(text, sizeof text, "Residual horizontal velocity %d ", a); break;
    case 'K': std::snprintf(text, sizeof text, "Residual k %d ", a); break;
    case 'L': std::snprintf(text, sizeof text, "Top sediment layer thickness"); break;
    case 'P': std::snprintf(text, sizeof text, "Porosity %d ", a); break;
    case 'R': std::snprintf(text, sizeof text, "Residual pressure %d ", a); break;
    case 'V':
    case 'u': std::snprintf(text, sizeof text, "Horiz. velocity"); break;
    case 'W': std::snprintf(text, sizeof text, "Residual vertical velocity %d ", a); break;
    case 'a': std::snprintf(text, sizeof text, "D50"); break;
    case 'b': std::snprintf(text, sizeof text, "Bed form height"); break;
    case 'c': std::snprintf(text, sizeof text, "Sediment conc. lev %d size %d", a, b); break;
    case 'd': std::snprintf(text, sizeof text, "Eddy-viscosity %d ", a); break;
    case 'e': std::snprintf(text, sizeof text, "Epsilon"); break;
    case 'f': std::snprintf(text, sizeof text, "Bed sediment fraction, size %d", lnode); break;
    case 'g': std::snprintf(text, sizeof text, "Bed lowered by start-up"); break;
    case 'h': std::snprintf(text, sizeof text, "Roughness/Depth"); break;
    case 'i': std::snprintf(text, sizeof text, "No. cells vertical direction"); break;
    case 'k': std::snprintf(text, sizeof text, "Turbulent k %d ", a); break;
    case 'l': std::snprintf(text, sizeof text, "Bed sediment thickness"); break;
    case 'm': std::snprintf(text, sizeof text, "Bed shear"); break;
    case 'p': std::snprintf(text, sizeof text, "Pressure %d ", a); break;
    case 'q': std::snprintf(text, sizeof text, "Water Quality %d ", a); break;
    case 'r': std::snprintf(text, sizeof text, "Roughness"); break;
    case 's': std::snprintf(text, sizeof text, "Bed movement"); break;
    case 't': std::snprintf(text, sizeof text, "Sediment thickness"); break;
    case 'v': std::snprintf(text, sizeof text, "Water level"); break;
    case 'w': std::snprintf(text, sizeof text, "Uz %d ", a); break;
    case 'x': std::snprintf(text, sizeof text, "Temperature gradient"); break;
    case 'y': std::snprintf(text, sizeof text, "Depth"); break;
    case 'z': std::snprintf(text, sizeof text, "Bed level"); break;
    default: std::snprintf(text, sizeof text, "Error"); break;
    }
    return text;
}

// VTK scalar name: the Tecplot title's words joined by underscores, with the
// dot of "Horiz." and the comma of the fraction title left out.
std::string vtk_name(const TecStrucRecord& r)
{
    char text[80];
    const int a = r.level, b = r.size;
    switch (r.code) {
    case 'H': std::snprintf(text, sizeof text, "Residual_horizontal_velocity_%d", a); break;
    case 'R': std::snprintf(text, sizeof text, "Residual_pressure_%d", a); break;
    case 'V':
    case 'u': std::snprintf(text, sizeof text, "Horiz_velocity"); break;
    case 'W': std::snprintf(text, sizeof text, "Residual_vertical_velocity_%d", a); break;
    case 'c': std::snprintf(text, sizeof text, "Sediment_conc_lev_%d_size_%d", a, b); break;
    case 'f': std::snprintf(text, sizeof text, "Bed_sediment_fraction_size_%d", lnode); break;
    case 'i': std::snprintf(text, sizeof text, "No_cells_vertical_direction"); break;
    case 'p': std::snprintf(text, sizeof text, "Pressure_%d", a); break;
    case 'q': std::snprintf(text, sizeof text, "Water_Quality_%d", a); break;
    default: {
        std::string name = tecplot_title(r);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    }
    }
    return text;
}

// " %lg" for a G 24 value, " 0.0" for a tiny one.
void write_variable(std::FILE* fp, double v)
{
    v = printable(v);
    if (std::fabs(v) >= 1e-14)
        std::fprintf(fp, " %lg", v);
    else
        std::fprintf(fp, " 0.0");
}

// Point layers of a file: every layer of the 3D files, or the bed and the
// surface of the two-layer VTK file.
struct Layers {
    int count;
    int (*point_k)(int);   // point layer of layer n (1 ... count)
    int (*value_k)(int);   // point layer whose cell values layer n shows
    int (*vector_k)(int);  // cell whose velocities layer n shows
};

int same_layer(int n)
{
    return n;
}

// Layers of the two-layer VTK file: the bed and the surface.
int bed_or_surface(int n)
{
    return n == 1 ? 1 : znumber + 1;
}

// Cell whose values a layer of the two-layer file shows.
int cell_of_2d_layer(int n)
{
    return n == 1 ? 2 : znumber;
}

// Cell shown at a point layer of the 3D VTK file: the top cell on the
// surface layer of an open channel.
int cell_of_3d_layer(int k)
{
    return k == znumber + 1 && FlagRoof == 1 ? znumber : k;
}

void write_points(std::FILE* fp, const PlotBlock& b, const Layers& layers)
{
    for (int n = 1; n <= layers.count; ++n) {
        const int k = layers.point_k(n);
        for (int j = 1; j <= ynumber + 1; ++j)
            for (int r = 0; r < b.rows(); ++r)
                std::fprintf(fp, "%lf %lf %lf\n", printable(plan_x(b, r, j)), printable(plan_y(b, r, j)), printable(point_z(b, r, j, k)));
    }
}

long point_count(const PlotBlock& b, int layers)
{
    return static_cast<long>(b.rows()) * (ynumber + 1) * layers;
}

// One legacy VTK structured grid of a block: points, the scalars of the
// G 24 records and the velocity vectors.
void write_vtk_block(std::FILE* fp, const PlotBlock& b, const Layers& layers)
{
    const long points = point_count(b, layers.count);
    std::fprintf(fp, "# vtk DataFile Version 2.0\n");
    std::fprintf(fp, "ZEFRA 1 %s \n", title_text().c_str());
    std::fprintf(fp, "ASCII\n");
    std::fprintf(fp, "DATASET STRUCTURED_GRID\n");
    std::fprintf(fp, "DIMENSIONS %d %d %d\n", b.rows(), ynumber + 1, layers.count);
    std::fprintf(fp, "POINTS %ld float\n", points);
    write_points(fp, b, layers);
    std::fprintf(fp, "\n");
    std::fprintf(fp, "POINT_DATA %ld\n", points);
    for (int n = 0; n < TecStrucNo; ++n) {
        const TecStrucRecord& rec = TecStruc[n];
        lnode = rec.size;
        std::fprintf(fp, "\nSCALARS %s float\n", vtk_name(rec).c_str());
        std::fprintf(fp, "LOOKUP_TABLE default\n");
        for (int m = 1; m <= layers.count; ++m)
            for (int j = 1; j <= ynumber + 1; ++j) {
                for (int r = 0; r < b.rows(); ++r) write_variable(fp, variable_value(rec, PlotPoint{b, r, j, layers.value_k(m)}));
                std::fprintf(fp, "\n");
            }
    }
    std::fprintf(fp, "\nVECTORS Velocities float\n");
    for (int m = 1; m <= layers.count; ++m) {
        const int k = layers.vector_k(m);
        for (int j = 1; j <= ynumber + 1; ++j)
            for (int r = 0; r < b.rows(); ++r) {
                const int i = b.velocity_cell(r);
                std::fprintf(fp, "%lf %lf %lf\n", printable(xvel[i][j][k]), printable(yvel[i][j][k]), printable(zvel[i][j][k]));
            }
    }
}

// The name of a side block's VTK file: the file's name with "_b" and the
// block number before the extension (ParaView3_b1.vtk, pav3_00000_b1.vtk).
std::string block_file_name(const std::string& name, int number)
{
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    return stem + "_b" + std::to_string(number) + extension;
}

// A VTK plot: the main block in the file of the fixed or series name, each
// side block in a file of its own beside it.
void write_vtk(const char* fixed, const char* stem, const Layers& layers, const char* status)
{
    const std::vector<PlotBlock> blocks = plot_blocks();
    const std::string name = plot_file_name(fixed, stem, ".vtk");
    for (const PlotBlock& b : blocks) {
        OutputFile out(b.number == 0 ? name : block_file_name(name, b.number));
        require_open(out);
        write_vtk_block(out.get(), b, layers);
        finish(out, status);
    }
}

// Position of cell (i, j) in plan, for the cell table.
double cell_x(int i, int j)
{
    return corner_mean(i, j, [](int a, int b) { return xval[a][b]; });
}

double cell_y(int i, int j)
{
    return corner_mean(i, j, [](int a, int b) { return yval[a][b]; });
}

// The Tecplot ZONE line of a block; a grid with side blocks names each zone.
void write_zone(std::FILE* fp, const PlotBlock& b, int layers, std::size_t block_count)
{
    std::fprintf(fp, "ZONE ");
    if (block_count > 1) std::fprintf(fp, "T=%c%s %d%c, ", Quote, b.number == 0 ? "main block" : "side block", b.number, Quote);
    if (layers > 1)
        std::fprintf(fp, "I=%d,J=%d,K=%d F=POINT\n", b.rows(), ynumber + 1, layers);
    else
        std::fprintf(fp, "I=%d,J=%d,F=POINT\n", b.rows(), ynumber + 1);
}

}  // namespace

std::string next_series_name(const char* stem, const char* extension)
{
    char name[64];
    for (long n = 0; n < 999999; ++n) {
        std::snprintf(name, sizeof name, "%s%05ld%s", stem, n, extension);
        std::FILE* fp = std::fopen(name, "r");
        if (!fp) return name;
        std::fclose(fp);
    }
    return name;
}

double d50(int i, int j, bool original)
{
    const Field3 fractions = original ? BedGrainOriginal : bedgrain;
    if (!fractions || lnumber < 1) return lnumber >= 1 ? gsize[1] : 0.0;
    return size_finer_than(gsize, std::min(lnumber, SizeCapacity - 1), [&fractions, i, j](int l) { return fractions[l][i][j]; }, 0.5);
}

void write_cell_table()
{
    OutputFile out(plot_file_name("tecplot", nullptr, nullptr));
    require_open(out);
    std::FILE* fp = out.get();
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j)
            for (int k = 2; k <= znumber; ++k)
                std::fprintf(fp, "%le %le %le %le %le %le %le %le %le\n", printable(cell_x(i, j)), printable(cell_y(i, j)),
                             printable(centre_level(i, j, k)), printable(xvel[i][j][k]), printable(yvel[i][j][k]),
                             printable(zvel[i][j][k]), printable(Pres[i][j][k]), printable(kinen[i][j][k]), printable(epsilon[i][j][k]));
    finish(out, "have written Tecplot file  ");
}

void write_tecplot_3d()
{
    OutputFile out(plot_file_name("tecplot3.dat", "tec3_", ".dat"));
    require_open(out);
    std::FILE* fp = out.get();
    const bool stresses = FlagInterpolVal == 12 && FlagStress1DLL != 0;
    std::fprintf(fp, "TITLE = %c%s%c\n", Quote, title_text().c_str(), Quote);
    std::fprintf(fp, "VARIABLES=%cX1%c,%cX2%c,%cX3%c,%cU1%c,%cU2%c,%cU3%c", Quote, Quote, Quote, Quote, Quote, Quote, Quote, Quote, Quote,
                 Quote, Quote, Quote);
    if (stresses)
        for (const char* t : {"T11", "T12", "T13", "T21", "T22", "T23", "T31", "T32", "T33"}) std::fprintf(fp, ",%c%s%c", Quote, t, Quote);
    for (int n = 0; n < TecStrucNo; ++n) std::fprintf(fp, ",%c%s%c", Quote, tecplot_title(TecStruc[n]).c_str(), Quote);
    std::fprintf(fp, "\n");
    const std::vector<PlotBlock> blocks = plot_blocks();
    for (const PlotBlock& b : blocks) {
        write_zone(fp, b, znumber + 1, blocks.size());
        for (int k = 1; k <= znumber + 1; ++k)
            for (int j = 1; j <= ynumber + 1; ++j)
                for (int r = 0; r < b.rows(); ++r) {
                    const int i = b.velocity_cell(r);
                    std::fprintf(fp, "%lf %lf %lf %lf %lf %lf", printable(plan_x(b, r, j)), printable(plan_y(b, r, j)),
                                 printable(point_z(b, r, j, k)), printable(xvel[i][j][k]), printable(yvel[i][j][k]), printable(zvel[i][j][k]));
                    if (stresses)
                        for (int m = 0; m < 9; ++m) std::fprintf(fp, " %le", m < Rstress.extent(0) ? printable(Rstress[m][i][j][k]) : 0.0);
                    for (int n = 0; n < TecStrucNo; ++n) {
                        lnode = TecStruc[n].size;
                        write_variable(fp, variable_value(TecStruc[n], PlotPoint{b, r, j, k}));
                    }
                    std::fprintf(fp, "\n");
                }
    }
    finish(out, "have written Tecplot 3D file  ");
}

void write_tecplot_2d()
{
    OutputFile out(plot_file_name("tecplot2.dat", "tec2_", ".dat"));
    require_open(out);
    std::FILE* fp = out.get();
    std::fprintf(fp, "TITLE = %cPLAN-3_%s%c\n", Quote, title_text().c_str(), Quote);
    std::fprintf(fp, "VARIABLES=");
    const char* names[] = {"X1", "X2", "BED", "U_bed", "V_bed", "W_bed", "P_bed", "K_bed", "EPS_bed", "CONC_bed", "WL", "Depth", "BECH", "ROUGH"};
    for (int n = 0; n < 14; ++n) std::fprintf(fp, "%s%c%s%c", n ? "," : "", Quote, names[n], Quote);
    if (BedLoadVectorFlag > 0) std::fprintf(fp, ",%cUS_bed%c,%cVS_bed%c", Quote, Quote, Quote, Quote);
    if (lnumber > 1) std::fprintf(fp, ",%cD50%c", Quote, Quote);
    std::fprintf(fp, "\n");
    const std::vector<PlotBlock> blocks = plot_blocks();
    for (const PlotBlock& b : blocks) {
        write_zone(fp, b, 1, blocks.size());
        for (int j = 1; j <= ynumber + 1; ++j)
            for (int r = 0; r < b.rows(); ++r) {
                const PlotPoint bed_cell{b, r, j, 2};
                const int i = bed_cell.i(), jc = bed_cell.jc(), vi = bed_cell.vi();
                const double bed = grid_line_level(b, r, j, 0), wl = grid_line_level(b, r, j, znumber);
                const double original = point_mean(b, r, j, [](int a, int n) { return Surfaces[0][a][n]; });
                const double values[14] = {plan_x(b, r, j),   plan_y(b, r, j), bed,       xvel[vi][j][2], yvel[vi][j][2],
                                           zvel[vi][j][2],    pressure_at(bed_cell), kinen[vi][jc][2], epsilon[vi][jc][2], conc[0][vi][jc][2],
                                           wl,                wl - bed,        bed - original, Xks[i][jc]};
                for (double v : values) std::fprintf(fp, "%lf ", printable(v));
                if (BedLoadVectorFlag > 0) std::fprintf(fp, "%lf %lf ", printable(xvel[i][jc][1]), printable(yvel[i][jc][1]));
                if (lnumber > 1) std::fprintf(fp, "%lf ", printable(d50(i, jc, false)));
                std::fprintf(fp, "\n");
            }
    }
    finish(out, "have written Tecplot 2D file  ");
}

void write_vtk_3d()
{
    write_vtk("ParaView3.vtk", "pav3_", Layers{znumber + 1, same_layer, same_layer, cell_of_3d_layer}, "have written ParaView 3D file  ");
}

void write_vtk_2d()
{
    write_vtk("ParaView2.vtk", "pav2_", Layers{2, bed_or_surface, cell_of_2d_layer, cell_of_2d_layer}, "have written ParaView 2D file  ");
}

}  // namespace zefra
