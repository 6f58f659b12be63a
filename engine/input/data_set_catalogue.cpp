// The catalogue of data sets: one entry per data set the reader accepts, with
// its fields in the order they are read, and the reference generated from it.
// The limits are written so that a program can read them: "A to B" (both
// included), ">= A", "> A", "<= A", "< A", "A or B", or two of them joined by
// " and "; A and B are numbers or the grid sizes x, y, z and the sediment
// sizes l of G 1, with an optional "+n" or "-n".  Other limits are words.
#include "engine/input/data_set_catalogue.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace zefra {

namespace {

struct Field {
    FieldEntry entry;
    FieldKind kind;
    bool repeats;
};

struct Entry {
    char letter;
    int number;
    const char* meaning;
    std::vector<Field> fields;
    const char* error;
    const char* example;
    FieldEntry number_field;  // for AnyNumber entries: what the number is
};

Field whole(const char* name, const char* unit, const char* def, const char* limits)
{
    return {{name, unit, def, limits}, FieldKind::Whole, false};
}
Field real(const char* name, const char* unit, const char* def, const char* limits)
{
    return {{name, unit, def, limits}, FieldKind::Number, false};
}
Field letter(const char* name, const char* def, const char* limits)
{
    return {{name, "", def, limits}, FieldKind::Letter, false};
}
Field text(const char* name, const char* def, const char* limits)
{
    return {{name, "", def, limits}, FieldKind::Text, false};
}
Field wholes(const char* name, const char* unit, const char* def, const char* limits)
{
    return {{name, unit, def, limits}, FieldKind::Whole, true};
}
Field reals(const char* name, const char* unit, const char* def, const char* limits)
{
    return {{name, unit, def, limits}, FieldKind::Number, true};
}

// Said of the settings that are read and kept for control files of other
// versions but change nothing here.
#define KEPT " This engine keeps the value but does not use it."

// An F data set: all of them end a bad value with the same message.
Entry f(int n, const char* meaning, std::vector<Field> fields, const char* example)
{
    static char messages[256][64];
    // F 1, F 2, F 3 and F 6 take what they find; F 7 and F 45 have messages of their own.
    if (n == 7)
        std::snprintf(messages[n], sizeof messages[n], "Error for F 2 data set in control file");
    else if (n == 45)
        std::snprintf(messages[n], sizeof messages[n], "Data set F 45 in control is not used any more");
    else if (n != 1 && n != 2 && n != 3 && n != 6)
        std::snprintf(messages[n], sizeof messages[n], "Error for F %d in control", n);
    return {'F', n, meaning, std::move(fields), messages[n], example, {}};
}

// A switch of F 111 ... F 198 that hands a step to a user-supplied routine.
Entry plugin(int n, const char* what, bool used, const char* limits = ">= 0")
{
    static char meanings[256][200];
    std::snprintf(meanings[n], sizeof meanings[n], "Switch: 1 or more hands %s to a user-supplied routine in place of the built-in one.%s", what,
                  used ? "" : KEPT);
    static char examples[256][16];
    std::snprintf(examples[n], sizeof examples[n], "F %d 0", n);
    return f(n, meanings[n], {whole("switch", "", "0", limits)}, examples[n]);
}

std::vector<Entry> f_entries()
{
    return {
        f(1, "How much the log `boogie` tells: D or P add the details of every iteration, E leaves out the progress messages.",
          {letter("log detail", "N", "")}, "F 1 N"),
        f(2, "The run letters: what the run computes, letter by letter (see the run letters below). Only the first ten characters, the "
             "blank behind the number included, are executed.",
          {text("run letters", "none: nothing is computed", "")}, "F 2 W"),
        f(3, "Convergence limit of the start-up's water-level iterations and of the water-quality components (letter Q).",
          {real("convergence limit", "", "1e-6", "")}, "F 3 1e-6"),
        f(4, "Controls of the sediment computation: the weight of the bed-cell extrapolation (F 30, third switch 2), the sediment passes "
             "of each transient morphology step, and a convergence limit.",
          {real("relaxation", "", "0.5", "0 to 10"), whole("passes", "", "500", ""), real("convergence limit", "", "1e-5", "")},
          "F 4 0.5 500 1e-5"),
        f(5, "Angle of repose of the bed." KEPT, {real("angle of repose", "", "48", "0 to 100")}, "F 5 48"),
        f(6, "Coefficients of the bed concentration formula of suspended sediment: the factor and the powers of the transport stage "
             "T* and the particle parameter D*.",
          {real("factor", "", "0.015", ""), real("power of T*", "", "1.5", ""), real("power of D*", "", "0.3", "")}, "F 6 0.015 1.5 0.3"),
        f(7, "Option letters, up to eight, until the end of the line: B bed-slope correction of the critical shear, D and J the grid file "
             "holds every second grid line in i (j) and the others are interpolated, I the inflow keeps its x direction instead of "
             "turning along the grid, A no horizontal diffusion of the sediment, Z a small roughness length for the sediment at the "
             "inflow, C the default inflow and outflow of a cold start are set to zero, P a porous bed (file `porosity`), E a cell "
             "that only loses water turns its first face round; N, G, V and X are kept. F and S are refused with status -1.",
          {text("option letters", "none", "not F or S")}, "F 7 P"),
        f(8, "Largest bed change of a steady bed-change step, as a fraction of half the depth of the fastest-changing column.",
          {real("largest bed change", "", "0.1", "0 to 1")}, "F 8 0.1"),
        f(9, "Multiplier of the eddy viscosity and the turbulence of the flow start-up.", {real("eddy-viscosity multiplier", "", "1", "0.1 to 10")}, "F 9 1"),
        f(10, "The sediment transport formula by its letter: R van Rijn (the default), E, M, Y, S, A or I.",
          {letter("formula", "R", "one of R, E, M, Y, S, A, I")}, "F 10 R"),
        f(11, "Density of the sediment relative to water, and the critical Shields number (0 or less: from the Shields curve).",
          {real("relative density", "", "2.65", "1 to 10"), real("Shields coefficient", "", "0.047", "-0.1 to 0.1")}, "F 11 2.65 0.047"),
        f(12, "Schmidt number of the sediment: the eddy viscosity over the sediment diffusivity, for every size.",
          {real("Schmidt number", "", "1", "> 0 and <= 50")}, "F 12 1"),
        f(13, "Weight of the extra stress terms in the momentum diffusion.", {real("stress weight", "", "0", "0 to 5")}, "F 13 0"),
        f(14, "Artificial viscosity added to the diffusion of the momentum equations (a warning in the log when not 0).",
          {real("artificial viscosity", "kg/(m s)", "0", "0 to 5e10")}, "F 14 0"),
        f(15, "How the wall laws are applied: 1 the serial wall-law routine; 3 k and epsilon get the wall treatment at the bed and "
              "roof only, 4 at the bed cells and the cells within the roughness height; other values at every wall.",
          {whole("wall-law choice", "", "0", "<= 20")}, "F 15 0"),
        f(16, "Roughness of the side walls (negative: as the bed).", {real("wall roughness", "m", "-2 (as the bed)", "0 to 10")}, "F 16 0.1"),
        f(17, "Time step; above 1e-8 s the run is transient.", {real("time step", "s", "1e-20 (steady)", ">= 1e-10")}, "F 17 1e-10"),
        f(18, "Density currents: the weight of the suspended sediment in the momentum equations (above 0.001 it acts).",
          {real("density weight", "", "0", "1e-4 to 100")}, "F 18 1"),
        f(19, "The pressure of a cold start as a fraction of the hydrostatic pressure (above 0.001; else 0, or hydrostatic with F 36 1 and 3).",
          {real("part of the hydrostatic pressure", "", "0", "0 to 10")}, "F 19 0"),
        f(20, "How many times the run letters of F 2 are executed.", {whole("passes", "", "1", ">= 1")}, "F 20 1"),
        f(21, "Relaxation of the Rhie-Chow interpolation of the face fluxes (negative: kept per face).",
          {real("Rhie-Chow relaxation", "", "1", "-1 to 5")}, "F 21 1"),
        f(22, "The porous bed: its smallest porosity and the relaxation of the porosity.",
          {real("smallest porosity", "", "0.35", "0.001 to 1"), real("porosity relaxation", "", "2", "-1 to 10")}, "F 22 0.35 2"),
        f(23, "Accelerated deposition: the part of the inflowing sediment deposited at once, and the criterion for it (logged when not 0).",
          {real("deposited part", "", "0", "0 to 1"), real("criterion", "", "0", ">= 0")}, "F 23 0 0"),
        f(24, "Turbulence model: 0 standard k-epsilon, 1 RNG k-epsilon, 7 eddy viscosity from depth and roughness, 8 k-epsilon with "
              "near-bed damping, 9 low-Reynolds k-epsilon, 14 one-equation model, 15 and 16 k-omega; other values solve no turbulence.",
          {whole("turbulence model", "", "0", "<= 20")}, "F 24 0"),
        f(25, "The porous bed in full: smallest porosity, porosity relaxation, the two roughness factors of the porous layer and its "
              "grain-diameter index.",
          {real("smallest porosity", "", "0.35", "0.001 to 1"), real("porosity relaxation", "", "2", "-1 to 10"),
           real("first roughness factor", "", "0.5", "0.001 to 1"), real("second roughness factor", "", "0.8", "0.001 to 1"),
           whole("diameter index", "", "5", "0 to 7")},
          "F 25 0.35 2 0.5 0.8 5"),
        f(26, "Share of grains in the deposited bed (1 minus its porosity): the bed rises by the deposited volume over this share.",
          {real("grain share", "", "0.5", "0 to 15")},
          "F 26 0.5"),
        f(27, "Convection scheme of the sediment: 1 second-order upwind, 0 the power law.", {whole("sediment scheme", "", "0", "<= 10")},
          "F 27 0"),
        f(28, "Smearing of the accelerated deposition: on or off, the smearing passes, the iterations between them and the limit.",
          {whole("switch", "", "1", "<= 1"), whole("passes", "", "2", ">= 0"), whole("iterations", "", "10 x grid lines in i x in j", ">= 0"),
           real("limit", "", "1", "0 to 100")},
          "F 28 1 2 10 1"),
        f(30, "Six switches of the bed concentration of the sediment computation (the first 2: the bed fractions are cleared before a "
              "steady sediment computation; the third 1 or 2: how the bed cell's concentration is bounded).",
          {whole("switch 1", "", "0", "<= 6"), whole("switch 2", "", "0", "<= 6"), whole("switch 3", "", "0", "<= 6"),
           whole("switch 4", "", "0", "<= 6"), whole("switch 5", "", "0", "<= 6"), whole("switch 6", "", "0", "<= 6")},
          "F 30 0 0 0 0 0 0"),
        f(31, "Two multipliers of the porous layer.", {real("first multiplier", "", "0.8", "0 to 10"), real("second multiplier", "", "0.8", "0 to 10")},
          "F 31 0.8 0.8"),
        f(32, "Columns whose depth is small against their plan size (twice the depth over the square root of the plan area below this "
              "ratio) get their vertical diffusion scaled down by the square root of depth over plan size.",
          {real("ratio", "", "0", "0 to 1000")}, "F 32 0"),
        f(33, "Time step and inner iterations of each step of a transient run.",
          {real("time step", "s", "1e-20 (steady)", ">= 1e-20"), whole("inner iterations", "", "1", "0 to 10000")}, "F 33 2 5"),
        f(34, "Constant eddy viscosity added to the computed one.", {real("added eddy viscosity", "kg/(m s)", "0", ">= 0")}, "F 34 0"),
        f(35, "Relaxation of the bed shear stress." KEPT, {real("relaxation", "", "0.5", "0 to 1")}, "F 35 0.5"),
        f(36, "The free surface: 0 a steady surface (moved by K 1), 1 a transient surface that moves with the water that flows in, 2 and 3 "
              "a surface moved at every iteration from the pressure.",
          {whole("free-surface method", "", "0", "<= 6")}, "F 36 0"),
        f(37, "The sediment computation of letter S: 0 steady, 1 and 2 transient (time-dependent) morphology.",
          {whole("morphology method", "", "0", "<= 2")}, "F 37 0"),
        f(38, "Cells whose residual is above this multiple of the equation's mean residual scale are named in the log.",
          {real("report limit", "", "1e9", ">= 0")}, "F 38 1e9"),
        f(39, "Multiplier of the bed change of a transient morphology step.", {real("bed-change multiplier", "", "1", ">= 0")}, "F 39 1"),
        f(40, "Relaxation of the density effect on turbulence." KEPT, {real("relaxation", "", "0", "0 to 10")}, "F 40 0"),
        f(41, "Depth of erodible sediment: the bed cannot erode more than this below its level at the start.",
          {real("erodible depth", "m", "none: no limit", "> 0 and <= 10000")}, "F 41 0.3"),
        f(42, "Level the bed cannot erode below, everywhere (of F 41 and F 42 the one given last applies).",
          {real("lowest bed level", "m", "none: no limit", "-10000 to 10000")}, "F 42 95"),
        f(43, "1 makes the linear solvers flush values below 1e-30 to zero (against slow arithmetic on tiny numbers).", {whole("switch", "", "0", "<= 1")}, "F 43 0"),
        f(44, "1 makes letter W compute the depth-averaged flow.", {whole("depth-averaged", "", "0", "<= 1")}, "F 44 0"),
        f(45, "No longer used: F 58 replaces it; the reader ends the run when it finds it.", {}, ""),
        f(46, "The pressure-gradient form of the momentum equations: 1 from the cell faces, other values node-averaged (11 and above "
              "by cell volume).", {whole("pressure-gradient scheme", "", "1", "1 to 20")}, "F 46 1"),
        f(47, "Interpolation limit of the output." KEPT,
          {real("interpolation limit", "", "0.05", ">= 0")}, "F 47 0.05"),
        f(48, "Which result or plot file a converged flow and every letter M write: 0 and 5 `result`, 1 to 4 the point report "
              "`interres` at the points of `interpol`, 7 `tecplot`, 8 and 12 `tecplot3.dat`, 9 `tecplot2.dat`, 10 `ParaView3.vtk`, 11 "
              "`ParaView2.vtk`; 19 also writes at every step of a transient morphology.",
          {whole("output file", "", "0", "<= 40")}, "F 48 10"),
        f(49, "1 computes the water temperature.", {whole("temperature", "", "0", "<= 1")}, "F 49 0"),
        f(50, "Number of water-quality components (letter Q).", {whole("components", "", "0", "<= 10")}, "F 50 0"),
        f(51, "Coriolis parameter: the Coriolis force is added when this data set is given.",
          {real("Coriolis parameter", "1/s", "none: no Coriolis force", "-2 to 2")}, "F 51 1e-4"),
        f(52, "Wind on the water surface: its speed factor and the two plan components of its direction.",
          {real("wind factor", "", "0 (no wind)", "1e-7 to 1000"), real("x-component", "", "0", "|x| + |y| <= 2"),
           real("y-component", "", "0", "|x| + |y| <= 2")},
          "F 52 10 0.5 0.5"),
        f(53, "Intervals, in iterations, of the log's iteration lines, of the result files, of `forcelog` and of `timeo`.",
          {whole("log interval", "", "100", ">= 1"), whole("result interval", "", "100", ""), whole("force interval", "", "1", ">= 1"),
           whole("time-series interval", "", "1", ">= 1")},
          "F 53 100 100 1 1"),
        f(54, "Residual below which the inner iterations of a time step stop early.", {real("residual limit", "", "1e-7", ">= 0")},
          "F 54 1e-7"),
        f(55, "Largest volume concentration of sediment at the bed.", {real("largest bed concentration", "", "0.3", ">= 0")}, "F 55 0.3"),
        f(56, "Avalanches of steep bed slopes: the passes that let the bed slide, and the angle beyond which it slides.",
          {whole("passes", "", "0", ">= 0"), real("sliding angle", "", "1", ">= 0")}, "F 56 0 1"),
        f(57, "Slope term of the transient free surface that moves with the water (above 0 it acts).", {real("slope weight", "", "0", ">= 0")}, "F 57 0"),
        f(58, "The transient free surface in detail: the time term, no negative pressure, moving walls, Froude-forward switch, the "
              "diffusion ratio, the damping at walls and at blocked cells, the top velocity, the weight of the force source and the "
              "slope weight.",
          {whole("time term", "", "1", "0 or 1"), whole("no negative pressure", "", "0", "0 or 1"), whole("moving walls", "", "0", "0 or 1"),
           whole("Froude forward", "", "0", "0 or 1"), real("diffusion ratio", "", "0.02", ">= 0"), real("wall damping", "", "2", "0 to 5"),
           real("damping at blocked cells", "", "2", "0 to 5"), real("top velocity", "", "0", "-1e-4 to 5"),
           real("force-source weight", "", "1", "-1e-4 to 5"), real("slope weight", "", "0", ">= 0")},
          "F 58 1 0 0 1 0.02 2 2 0 1 0"),
        f(59, "Gauss-Seidel sweeps of the linear solvers.", {whole("sweeps", "", "10", ">= 1")}, "F 59 10"),
        f(60, "Transient morphology: the Rouse profile of the bed-cell concentration, and bed forms (each 0 or 1).",
          {whole("Rouse profile", "", "0", "0 or 1"), whole("bed forms", "", "0", "0 or 1")}, "F 60 0 0"),
        f(63, "1 computes the water-quality components with the second-order upwind scheme.", {whole("scheme", "", "0", "<= 10")}, "F 63 0"),
        f(68, "Switch of the transient morphology: 2 computes no flow in its steps and 2 and 5 do not move the grid with the bed; 2 "
              "also writes results every P 10 steps.",
          {whole("switch", "", "0", "<= 10")}, "F 68 0"),
        f(69, "Seven switches of seiche computations." KEPT,
          {whole("switch 1", "", "0", ""), whole("switch 2", "", "0", ""), whole("switch 3", "", "0", ""), whole("switch 4", "", "0", ""),
           whole("switch 5", "", "0", ""), whole("switch 6", "", "0", ""), whole("switch 7", "", "0", "")},
          "F 69 0 0 0 0 0 0 0"),
        f(73, "The formula of the wind-stress coefficient.", {whole("wind method", "", "0", "0 to 100")}, "F 73 0"),
        f(78, "Bed load as a vector along the bed: the switch and its parameter.", {whole("switch", "", "0", ">= 0"), real("parameter", "", "0", "")},
          "F 78 0 0"),
        f(81, "Room for the rows of the time series `timei`.", {whole("rows", "", "200", ">= 1")}, "F 81 200"),
        f(83, "Coefficients of the bed-load formula: the factor, the powers of T* and D*, and the D50 power.",
          {real("factor", "", "0.053", ""), real("power of T*", "", "2.1", ""), real("power of D*", "", "0.3", ""),
           real("D50 power", "", "1.5", "")},
          "F 83 0.053 2.1 0.3 1.5"),
        f(84, "What the sediment formula gives: 0 suspended load, 1 bed load, 2 both.", {whole("load", "", "0", "0 to 2")}, "F 84 0"),
        f(90, "The roughness form of the sediment formula: 2 to 5 roughness from the grains or bed forms, 4 and 5 with a skin-friction factor (0 as given).", {whole("roughness method", "", "0", "0 to 10")}, "F 90 0"),
        f(100, "Extra stress terms in the momentum equations (logged when read).", {whole("switch", "", "0", ">= 0")}, "F 100 0"),
        f(103, "A second bed-roughness method." KEPT, {whole("switch", "", "0", ">= 0")}, "F 103 0"),
        f(106, "Thickness of the active bed layer of the transient morphology (the sign is ignored).",
          {real("active layer", "m", "the largest grain size", "1e-10 to 1e5 in size, either sign")}, "F 106 0.1"),
        f(107, "Upstream water of the transient surface." KEPT, {whole("switch", "", "0", ">= 0")}, "F 107 0"),
        f(108, "Smallest water depth of the transient free surface.", {real("smallest depth", "m", "0.02", ">= 0")}, "F 108 0.02"),
        f(109, "Critical bed slopes: the tangent of the steepest slope upwards and downwards, and the least damping of the critical shear.",
          {real("upward slope", "", "1.23", ">= 0"), real("downward slope", "", "0.78", ">= 0"), real("least damping", "", "0.2", "0 to 1")},
          "F 109 1.23 0.78 0.2"),
        plugin(111, "the bed change", true),
        f(113, "Variant of the Rhie-Chow interpolation of the face fluxes (1, 2 and 10 harmonic-mean face velocities).", {whole("switch", "", "0", ">= 0")}, "F 113 0"),
        f(115, "1 adds the drag of plants (file `vegdata`) to the momentum equations.", {whole("vegetation", "", "0", ">= 0")}, "F 115 0"),
        plugin(116, "the free surface", false),
        plugin(117, "the inflow and outflow", false),
        plugin(118, "the coefficients of the equations", true),
        plugin(119, "the pressure", false),
        plugin(120, "the wall laws", true),
        plugin(121, "the turbulence", false),
        plugin(122, "the components", false),
        plugin(125, "the transient morphology", false),
        plugin(127, "the flow", false),
        f(129, "Interpolation of the bed." KEPT, {whole("switch", "", "0", ">= 0")}, "F 129 0"),
        {'F', 131, "Cohesion of one sediment size: the size and its cohesion.",
         {whole("size", "", "", "1 to 19"), real("cohesion", "", "0", ">= 0")}, "Error for F 131 in control", "F 131 1 0.5", {}},
        f(133, "The porous pressure solver: cells whose porosity is below the limit are solved by it, in this many loops.",
          {real("porosity limit", "", "0", ">= 1e-10"), whole("loops", "", "0 (no porous solver)", ">= 1")},
          "F 133 1 1"),
        f(139, "Smallest dimensionless wall distance y+ of the wall laws, for the velocities and for k." KEPT,
          {real("smallest y+", "", "1", ">= 0"), real("smallest y+ of k", "", "1", ">= 0")}, "F 139 1 1"),
        f(142, "Convergence of the steady free surface: the surface has settled when its mean level change is below this part of the depth.",
          {real("surface convergence", "", "0.001", ">= 1e-10")}, "F 142 0.001"),
        f(143, "Regression of the pressure at the free surface.", {whole("switch", "", "0", ">= 0")}, "F 143 0"),
        f(144, "Smoothing of the bed after each change: the switch and the smoothing weight.",
          {whole("switch", "", "0", ">= 0"), real("weight", "", "0", "")}, "F 144 1 1.0"),
        plugin(145, "the roughness", false),
        f(146, "1 adds the resistance of steep slopes (supercritical flow) to the horizontal momentum.", {whole("switch", "", "0", ">= 0")}, "F 146 0"),
        f(149, "Multipliers of the eddy viscosity in the vertical and in the horizontal.",
          {real("vertical multiplier", "", "1", ">= 0"), real("horizontal multiplier", "", "1", ">= 0")}, "F 149 1 1"),
        f(150, "Which wall law the flow and the sediment use.", {whole("flow wall law", "", "0", ">= 0"), whole("sediment wall law", "", "0", ">= 0")},
          "F 150 0 0"),
        f(151, "A smallest water depth over the bed: the switch and the depth.",
          {whole("switch", "", "0", ">= 0"), real("smallest depth", "m", "-1", "")}, "F 151 1 0.2"),
        f(154, "Smoothing of the surface levels of the steady free surface: 1 mixes each with its four neighbours by the weight.", {whole("switch", "", "0", ">= 0"), real("weight", "", "0", "")},
          "F 154 0 0"),
        f(155, "Two switches of the bed change." KEPT, {whole("first switch", "", "0", ">= 0"), whole("second switch", "", "0", ">= 0")},
          "F 155 0 0"),
        f(158, "Secondary-current correction of the sediment direction in bends: the switch and its velocity.",
          {whole("switch", "", "0", ">= 0"), real("velocity", "m/s", "0", "")}, "F 158 0 0"),
        f(161, "Where k and epsilon are solved in the iteration: 1 after the fluxes, 2 with the momentum equations.",
          {whole("switch", "", "0", ">= 0")}, "F 161 0"),
        f(167, "Smooth-wall roughness of the sediment formula.", {whole("switch", "", "0", ">= 0")}, "F 167 0"),
        f(169, "Hiding and exposure of the grain sizes: the switch and its parameter." KEPT,
          {whole("switch", "", "0", ""), real("parameter", "", "0", "")}, "F 169 0 0"),
        f(173, "1 limits k in the bed cells of the first and last rows in the transient morphology.", {whole("switch", "", "0", "")}, "F 173 0"),
        f(174, "A cyclic channel: the outflow is fed back as inflow; the second number does the same for the sediment.",
          {whole("cyclic flow", "", "0", ""), whole("cyclic sediment", "", "0", "")}, "F 174 0 0"),
        f(176, "Smoothing of the bed-form roughness: the switch and the weight.", {whole("switch", "", "0", ""), real("weight", "", "0", "")},
          "F 176 0 0"),
        f(185, "Epsilon at the free surface: the switch and the coefficient.", {whole("switch", "", "0", ""), real("coefficient", "", "0.43", "")},
          "F 185 0 0.43"),
        f(189, "Scotti's wall treatment: the switch and its parameter.", {whole("switch", "", "0", ""), real("parameter", "", "0.5", "")},
          "F 189 0 0.5"),
        f(190, "Cohesive sediment (with the cohesion of F 131).", {whole("switch", "", "0", "")}, "F 190 0"),
        f(194, "Turbulence coefficient of the vegetation.", {real("coefficient", "", "0", "")}, "F 194 0"),
        f(195, "Roughness of the two side walls, j = 1 and j = last (negative: as the bed).",
          {real("roughness at j = 1", "m", "-2 (as the bed)", ""), real("roughness at the last j", "m", "-2 (as the bed)", "")}, "F 195 -2 -2"),
        f(196, "Bed shear from the largest k of the lowest cells: 0 the bed cell only, n the n+1 lowest cells.", {whole("switch", "", "0", "")}, "F 196 0"),
        f(197, "Detached-eddy simulation." KEPT, {whole("switch", "", "0", "")}, "F 197 0"),
        plugin(198, "the sliding of the bed", true, ""),
        f(199, "Schmidt number of each sediment size in turn (as many as given, at most one per size).",
          {reals("Schmidt numbers", "", "that of F 12", "> 0 and <= 50")}, "F 199 1"),
        f(200, "Scales of the residuals of k and epsilon: 1 takes the two values given, else the means over the inflow.",
          {whole("switch", "", "0", ">= 0"), real("scale of k", "", "1e-4", ">= 0"), real("scale of epsilon", "", "1e-4", ">= 0")},
          "F 200 0 1e-4 1e-4"),
        f(206, "Worker threads of the parallel solver, at most what the machine offers.",
          {whole("threads", "", "what the machine offers", "")}, "F 206 2"),
        f(207, "Extra stress terms by a user-supplied routine: the switch, the number of stress arrays, and optionally the loops.",
          {whole("switch", "", "0", ""), whole("stress arrays", "", "9", ">= 0"), whole("loops", "", "0", "")}, "F 207 0 9"),
        f(208, "Order of the time discretisation: 0 first order, 1 second order for the velocities, 2 also for k and epsilon.",
          {whole("time order", "", "0", "")}, "F 208 0"),
        f(209, "The downstream end of a transient surface that moves with the water: 0 a free outflow in uniform flow, 1 the outflow "
              "level of `timei`, 2 its outflow discharge, 3 the rating of the file `rating`.",
          {whole("downstream end", "", "0", "0 to 3")}, "F 209 0"),
        f(211, "Convergence limit of the flow: the run has converged when the largest scaled residual is below it.",
          {real("convergence limit", "", "0.001", ">= 0")}, "F 211 0.001"),
    };
}

// The index fields of a box of cells, with the limits the reader checks.
std::vector<Field> box(const char* i1, const char* i2, const char* j1, const char* j2, const char* k1, const char* k2)
{
    return {whole("first i", "", "", i1), whole("last i", "", "", i2), whole("first j", "", "", j1),
            whole("last j", "", "", j2),  whole("first k", "", "", k1), whole("last k", "", "", k2)};
}

void append(std::vector<Field>& fields, const Field& more)
{
    fields.push_back(more);
}

void append(std::vector<Field>& fields, const std::vector<Field>& more)
{
    fields.insert(fields.end(), more.begin(), more.end());
}

template <class... More>
std::vector<Field> join(std::vector<Field> fields, const More&... more)
{
    (append(fields, more), ...);
    return fields;
}

constexpr const char* Ordered = "at least 2, not above the last";

std::vector<Entry> g_entries()
{
    const char* levels = "0 to 100, none below the one before, the last 100";
    return {
        {'G', 1, "The grid sizes: the grid lines in the streamwise (i), cross-stream (j) and vertical (k) directions, and the number of "
                 "sediment sizes. Must be given, once.",
         {whole("grid lines in i", "", "", ">= 4"), whole("grid lines in j", "", "", ">= 4"), whole("grid lines in k", "", "", "4 to 1000"),
          whole("sediment sizes", "", "", "1 to 10")},
         "Input error for G 1 in control", "G 1 12 8 5 1", {}},
        {'G', 2, "A box of bed points blocked out of the flow, in plan.",
         {whole("first i", "", "", "2 to x, not above the last"), whole("last i", "", "", "x at most"),
          whole("first j", "", "", "2 to y, not above the last"), whole("last j", "", "", "y at most")},
         "Input error for G 2 in control", "G 2 4 6 3 5", {}},
        {'G', 3, "The vertical grid: the level of each grid line k = 1 ... z in per cent of the depth, from the bed (0) to the surface (100).",
         {reals("levels", "%", "evenly spread", levels)}, "Input error for G 3 in control", "G 3 0 10 30 60 100", {}},
        {'G', 4, "A point source of sediment: its cell and the concentration of each size there.",
         {whole("i", "", "", "0 to x+4"), whole("j", "", "", "0 to y+4"), whole("k", "", "", "0 to z+4"),
          reals("concentration of each size", "", "0", "")},
         "Input error for G 4 in control", "G 4 6 4 3 0.001", {}},
        {'G', 5, "A box source of sediment: the box of cells and the concentration of each size there.",
         join(box("0 to x+4, not above the last", "x+4 at most", "0 to y+4, not above the last", "y+4 at most",
                  "0 to z+4, not above the last", "z+4 at most"),
              reals("concentration of each size", "", "0", "")),
         "Input error for G 5 in control", "G 5 4 6 3 5 2 3 0.001", {}},
        {'G', 6, "The steady free surface: the column whose water level is held (the reference of the level moves), the relaxation of "
                 "the level changes and the residual below which the surface is moved.",
         {whole("i", "", "the downstream end", "1 to x+1"), whole("j", "", "the middle", "1 to y+1"), whole("k", "", "0", "1 to z+1"),
          real("relaxation", "", "1", "1e-5 to 10"), real("residual limit", "", "0.01", "1e-10 to 10000")},
         "Input error for G 6 in control", "G 6 12 4 5 1 0.01", {}},
        {'G', 7, "An inflow or outflow opening: a patch of boundary faces with its discharge (repeat for more, at most 19). Direction: 0 "
                 "along the face normal, 1 along the grid direction of the side, 2 along the vector x y z (a component above 1 is not "
                 "prescribed). Block correction 1: an outflow takes part in the block correction.",
         {whole("outflow", "", "", "0 or 1"),
          whole("side", "", "",
                "1 upstream end, -1 downstream end, 2 and -2 the sides j = 1 and j = y, 3 the bed, -3 the surface; 11 to 19 the joint "
                "of side block 1 to 9 (W 3)"),
          whole("first a", "", "", "at least 2 (j on the ends, else i)"), whole("last a", "", "", "not below the first, y on the ends, else x at most"),
          whole("first b", "", "", "at least 2 (j on the bed and surface, else k)"),
          whole("last b", "", "", "not below the first; y on the bed and surface, else z at most"),
          whole("direction", "", "", "0 to 2"), whole("block correction", "", "", "0 to 2"), real("discharge", "m3/s", "", ""),
          real("direction x", "", "", ""), real("direction y", "", "", ""), real("direction z", "", "", "")},
         "Input error for G 7 in control", "G 7 0 1 2 8 2 5 0 0 10.0 1 0 0", {}},
        {'G', 8, "A box of cells with given initial velocities (at most 19).",
         join(box("", "", "", "", "", ""), real("u", "m/s", "", ""), real("v", "m/s", "", ""), real("w", "m/s", "", "")),
         "Increase array for G 8 and recompile", "G 8 2 12 2 8 2 5 1.0 0 0", {}},
        {'G', 9, "The cross-section whose specific energy the log reports.", {whole("cross-section", "", "0", "1 to x")},
         "Error for G 9 in control", "G 9 6", {}},
        {'G', 10, "A box of cells with a flow resistance proportional to the velocity (at most 19 of G 10 and G 11 together).",
         join(box(">= 2", "<= x+1", ">= 2", "<= y+1", ">= 2", "<= z+1"), real("resistance", "1/m", "", "")),
         "Input error for G 10 in control", "G 10 3 4 3 4 2 3 0.1", {}},
        {'G', 11, "A box of cells with a flow resistance and the weight of its implicit part (at most 100 of G 10 and G 11).",
         join(box(">= 2", "<= x+1", ">= 2", "<= y+1", ">= 2", "<= z+1"), real("resistance", "1/m", "", ""), real("implicit weight", "", "", "")),
         "Input error for G 11 in control", "G 11 3 4 3 4 2 3 0.1 2", {}},
        {'G', 12, "A sediment source: its code and the concentration of each size (at most ten sizes)." KEPT,
         {whole("code", "", "", "1 to 9"), reals("concentration of each size", "", "", "0 to 1")}, "Input error for G 12", "G 12 1 0.001", {}},
        {'G', 13, "A box of cells taken out of the flow (a pier, a weir, a block); `forcelog` reports the forces on it.",
         join(std::vector<Field>{whole("type", "", "", "0 to 3")},
              box(Ordered, "x+1 at most", Ordered, "y+1 at most", Ordered, "z+1 at most")),
         "Input error for G 13 in control", "G 13 0 5 6 4 5 2 3", {}},
        {'G', 14, "A cell whose coefficients of one equation (1 to 6) are written to the log.",
         {whole("equation", "", "", "1 to 6"), whole("i", "", "", "2 to x+1"), whole("j", "", "", "2 to y+1"), whole("k", "", "", "2 to z+1")},
         "Input error for G 14 in control", "G 14 4 6 4 3", {}},
        {'G', 15, "Display scale of a graphical host." KEPT, {real("scale", "", "1", "held within 0.5 to 5")}, "", "G 15 1", {}},
        {'G', 16, "A vertical grid of its own for a box of bed points: the box, then the level of each grid line in per cent of the depth "
                  "(at most 31 boxes; needs z of 39 at most).",
         {whole("first i", "", "", "1 to x, not above the last"), whole("last i", "", "", "x at most"),
          whole("first j", "", "", "1 to y, not above the last"), whole("last j", "", "", "y at most"), reals("levels", "%", "", levels)},
         "Input error for G 16 in control", "G 16 1 12 1 8 0 20 40 70 100", {}},
        {'G', 17, "A box of cells where a water-quality component is held at a value.",
         join(box(">= 1", "<= x+1", ">= 1", "<= y+1", ">= 1", "<= z+1"), whole("component", "", "", "below the number of F 50"),
              real("value", "", "", "")),
         "Input error for G 17 in control", "G 17 1 1 2 8 2 5 0 1.0", {}},
        {'G', 18, "As G 17, only between a lower and an upper level.",
         join(box(">= 1", "<= x+1", ">= 1", "<= y+1", ">= 1", "<= z+1"), whole("component", "", "", "below the number of F 50"),
              real("value", "", "", ""), real("lower level", "m", "0", ""), real("upper level", "m", "1e20", "above the lower")),
         "Input error for G 18 in control", "G 18 1 1 2 8 2 5 0 1.0 99 101", {}},
        {'G', 19, "A plot plane of a graphical host (at most 49)." KEPT,
         {whole("position", "", "", "within the grid"), whole("direction", "", "", "1 to 3"), whole("first a", "", "", ">= 1"),
          whole("last a", "", "", "within the grid"), whole("first b", "", "", ">= 1"), whole("last b", "", "", "within the grid"),
          whole("first c", "", "", ""), whole("last c", "", "", "")},
         "Input error for G 19 in control", "G 19 6 1 1 8 1 5 0 0", {}},
        {'G', 20, "A box source of one sediment size (at most 49).",
         join(box("0 to x+4, not above the last", "x+4 at most", "0 to y+4, not above the last", "y+4 at most",
                  "0 to z+4, not above the last", "z+4 at most"),
              whole("size", "", "", "1 to l"), real("concentration", "", "", ">= 0")),
         "Input error for G 20 in control", "G 20 4 6 3 5 2 3 1 0.001", {}},
        {'G', 21, "A cross-section whose sediment flux the sediment computation reports (at most 20): its direction (1 i, 2 j, 3 k, "
                  "negative the other way), its position and the patch of cells.",
         {whole("direction", "", "", "-3 to 3, not 0"), whole("position", "", "", ">= 1, within the grid"), whole("first a", "", "", ">= 1"),
          whole("last a", "", "", "within the grid"), whole("first b", "", "", ">= 1"), whole("last b", "", "", "within the grid")},
         "Input error for G 21 in control", "G 21 1 6 2 8 2 5", {}},
        {'G', 23, "A box of bed points whose grid lines up to level k stay fixed when the surface moves (at most 10).",
         {whole("first i", "", "", "1 to x, not above the last"), whole("last i", "", "", "x at most"),
          whole("first j", "", "", "1 to y, not above the last"), whole("last j", "", "", "y at most"), whole("k", "", "", "1 to z")},
         "Input error for G 23 in control", "G 23 1 12 1 8 2", {}},
        {'G', 24, "The variables of the plot files: how many, then for each its code letter (see the plot codes below), a level and a "
                  "size (or, for q, a component).",
         {whole("variables", "", "0", "299 at most"), {{"code letter", "", "", "see the plot codes"}, FieldKind::Letter, true}, wholes("level", "", "", "0 to z"),
          wholes("size", "", "", "0 to l (for q also a component)")},
         "Error in G 24 data set", "G 24 2 p 0 0 c 2 1", {}},
        {'G', 40, "An initial vertical temperature profile: how many points, then pairs of level and temperature.",
         {whole("points", "", "", "at least 1, at most 49"), reals("level", "m", "", ""), reals("temperature", "degrees C", "", "")},
         "Input error for G 40 in control", "G 40 2 95 10 101 14", {}},
        {'G', 50, "Ten switches of the parallel variants, each 0 or 1 (a bad one is logged, reading goes on)." KEPT,
         {wholes("switches", "", "0", "0 or 1, else logged")}, "", "G 50 0 0 0 0 0 0 0 0 0 0", {}},
    };
}

std::vector<Field> per_equation(const char* what, const char* unit, const char* const defaults[6], const char* limits)
{
    static const char* const equations[6] = {"u", "v", "w", "pressure", "k", "epsilon"};
    static std::deque<std::string> names;  // the names live as long as the catalogue; a deque never moves them
    std::vector<Field> fields;
    for (int e = 0; e < 6; ++e) {
        names.push_back(std::string(what) + " of " + equations[e]);
        fields.push_back(what[0] == 'r' ? real(names.back().c_str(), unit, defaults[e], limits)
                                        : whole(names.back().c_str(), unit, defaults[e], limits));
    }
    return fields;
}

std::vector<Entry> k_p_w_entries()
{
    static const char* const relax_defaults[6] = {"0.8", "0.8", "0.8", "0.2", "0.5", "0.5"};
    static const char* const sweep_defaults[6] = {"1", "1", "1", "5", "1", "1"};
    static const char* const zeros[6] = {"0", "0", "0", "0", "0", "0"};
    return {
        {'K', 1, "The most outer iterations (for a transient run: time steps), and every how many iterations the steady free surface "
                 "is moved (once the residuals are below the limit of G 6).",
         {whole("iterations", "", "40000", ">= 0"), whole("surface interval", "", "50000", ">= 0")}, "Input error for K 1 in control",
         "K 1 40000 5", {}},
        {'K', 2, "Side walls and the top: walls 0 on both sides j = 1 and j = y, 2 only on the side j = 1, other values none; top 1 a "
                 "water surface, 0 a fixed roof (a closed conduit: `koordina` then gives the roof level too).",
         {whole("side walls", "", "0", "0 to 5"), whole("water surface", "", "1", "0 to 1")}, "Input error for K 2 in control", "K 2 0 1", {}},
        {'K', 3, "Relaxation factors of the six equations: u, v, w, pressure correction, k and epsilon. k and epsilon at 0.8 converge "
                 "rivers with thin cells in fewer iterations (K 3 0.8 0.8 0.8 0.2 0.8 0.8); above 0.8 k and epsilon swing and never "
                 "converge unless joined (K 7 J).",
         per_equation("relaxation", "", relax_defaults, "0 to 5"), "Input error for K 3 in control", "K 3 0.8 0.8 0.8 0.2 0.8 0.8", {}},
        {'K', 4, "Solver sweeps of the six equations in each iteration.", per_equation("sweeps", "", sweep_defaults, "<= 20"),
         "Input error for K 4 in control", "K 4 1 1 1 5 1 1", {}},
        {'K', 5, "Block correction of the six equations: 0 none, 1 at every sweep, 4 the parallel one, 5 to 7 before the first sweep "
                 "(7 in i only); K 5 0 0 0 1 0 0 speeds up most rivers.",
         per_equation("block correction", "", zeros, "<= 10"), "Input error for K 5 in control", "K 5 0 0 0 1 0 0", {}},
        {'K', 6, "Convection scheme of the six equations: 0 power law, 1 second-order upwind, 2 central, 3 QUICK.",
         per_equation("scheme", "", zeros, "<= 20"), "Input error for K 6 in control", "K 6 0 0 0 0 0 0", {}},
        {'K', 7,
         "How k and epsilon meet in an outer iteration, and how a steady run starts. S: epsilon is assembled with the k just "
         "solved; J: both from the flow the iteration started with. In turn (S), k and epsilon relaxed above 0.8 swing between "
         "two states and never converge; joined (J) they take 0.95. The iterations: the relaxation of a steady run rises over "
         "them from 0.8 (0.2 for the pressure, or K 3's factor where lower) to the factors of K 3, so that high factors outlive "
         "the rough first iterations; columns shallower than a quarter of the deepest of their cross-section (banks, shelves) "
         "then keep at most 0.8, where higher factors stall the flow. K 7 J 30 with K 3 0.95 0.95 0.95 0.1 0.95 0.95 converges "
         "long deep reaches of cells far longer than high in about a third of the iterations; bends, branches and banks over "
         "dry shelves gain nothing from it.",
         {letter("coupling (S in turn, J joined)", "S", "S or J"), whole("iterations of the rise", "", "0", ">= 0")},
         "Input error for K 7 in control", "K 7 J 30", {}},
        {'K', 8, "A switch of the continuity check." KEPT, {letter("switch", "N", "")}, "", "K 8 N", {}},
        {'K', 9, "Pressure coupling: Y the SIMPLE method, any other letter SIMPLEC.", {letter("SIMPLE", "Y", "")}, "", "K 9 Y", {}},
        {'K', 10,
         "Linear solver: Y point Gauss-Seidel, any other letter line-by-line TDMA (N). The line solver converges rivers with shallow banks, "
         "floodplains or thin cells in far fewer iterations.",
         {letter("solver (Y point, N line)", "Y", "")}, "", "K 10 N", {}},
        {'P', 2, "Scales and shifts of a graphical host's plots." KEPT,
         {real("x scale", "", "1", ""), real("y scale", "", "1", ""), real("z scale", "", "1", ""), real("x shift", "", "0", ""),
          real("y shift", "", "0.25", "")},
         "", "P 2 1 1 1 0 0.25", {}},
        {'P', 3, "The node a graphical host plots, and the size whose bed fraction the plot code f shows.",
         {whole("i", "", "2", "1 to x+1"), whole("j", "", "2", "1 to y+1"), whole("k", "", "2", "1 to z+1"), whole("size", "", "1", "0 to l")},
         "Input error for P 3 in control", "P 3 2 2 2 1", {}},
        {'P', 4, "Plot kind of a graphical host." KEPT, {letter("kind", "g", "")}, "", "P 4 g", {}},
        {'P', 7, "Plot direction of a graphical host." KEPT, {letter("direction", "", "")}, "", "P 7 V", {}},
        {'P', 10, "Plot files as a numbered series: every this many iterations one more file (`pav3_00000.vtk`, ...); 0 one file "
                  "overwritten.",
         {whole("series interval", "", "0", "")}, "", "P 10 0", {}},
        {'W', 1, "The start-up's flow: the bed roughness, the discharge through the grid and the water level at its outflow. The level "
                 "must lie above the bed of the outflow section (the start-up checks it).",
         {real("Strickler coefficient", "m^(1/3)/s", "50", "1 to 180"), real("discharge", "m3/s", "0", "0 to 1e15"),
          real("water level at the outflow", "m", "0", "<= 10000")},
         "Input error for W 1 in control", "W 1 35 40 101.58", {}},
        {'W', 2, "The cross-sections of the start-up's backwater computation: how many, then their i, rising.",
         {whole("sections", "", "none: the downstream end only", "2999 at most"), wholes("cross-sections", "", "", "1 to x, rising")},
         "Input error for W 2 in control", "W 2 3 1 6 12", {}},
        {'W', 3, "The side blocks of a multi-block grid: how many, then for each the grid line i of its joint and its signed start.",
         {whole("blocks", "", "0", "at least 1, at most 9"), wholes("joint", "", "", "1 to x"), wholes("start", "", "", "-x to x")},
         "Input error for W 3 in control", "W 3 1 10 4", {}},
        {'W', 4, "An extra wall inside the grid: its direction (1 i, 2 j, 3 k), its side (-1, 0, 1), the grid line, and the patch of the "
                 "two other directions (at most 299).",
         {whole("direction", "", "", "1 to 3"), whole("side", "", "", "-1 to 1"), whole("grid line", "", "", "1 to the size of the direction"),
          whole("first a", "", "", "1 to the last"), whole("last a", "", "", "within the grid"), whole("first b", "", "", "1 to the last"),
          whole("last b", "", "", "within the grid")},
         "Input error for W 4 in control", "W 4 2 1 4 2 6 2 5", {}},
        {'W', 5, "The Strickler coefficient of single cross-sections: how many, then pairs of cross-section i and coefficient "
                 "(others keep that of W 1). Read in the second pass.",
         {whole("pairs", "", "0", ""), wholes("cross-section", "", "", "0 to x+1"), reals("Strickler coefficient", "m^(1/3)/s", "", "1 to 180")},
         "Input error for W 5 in control", "W 5 2 3 30 4 32", {}},
        {'W', 6, "A column of the fast routine." KEPT, {whole("i", "", "", "0 to x"), whole("j", "", "", "0 to y")},
         "Error, for data set W 6", "W 6 3 4", {}},
        {'W', 7, "An attraction record." KEPT,
         {whole("code", "", "", "0 to 3"), whole("i", "", "", "0 to x"), whole("j", "", "", "0 to y"), real("first value", "", "", ""),
          real("second value", "", "", "")},
         "Error, for data set W 7", "W 7 1 3 4 0 0", {}},
    };
}

// The letters whose number is an index, the title, and the Q terms.
std::vector<Entry> other_entries()
{
    return {
        {'B', AnyNumber, "B s i1 i2 j1 j2: the bed of a box of bed points takes the grain fractions of bed sample s (N), both layers; a "
                         "negative s sets only the inactive layer below, from sample -s; s = 0 sets the whole bed from sample 0. Read in "
                         "the second pass.",
         {whole("first i", "", "", "x+1 at most, not above the last"), whole("last i", "", "", "at least 1"),
          whole("first j", "", "", "y at most, not above the last"), whole("last j", "", "", "at least 2")},
         "Input error for B in control", "N 1 1 1.0\nB 1 2 12 2 8", {"bed sample", "", "", "-19 to 19"}},
        {'H', AnyNumber, "H n: water-quality table n (0 to 14; others are ignored): how many points, then for each a value and two "
                         "whole numbers." KEPT,
         {whole("points", "", "0", "20 at most"), reals("value", "", "", ""), wholes("first number", "", "", "16 at most"),
          wholes("second number", "", "", "0 to 16")},
         "Input error for H", "H 3 1 0.5 1 2", {"table", "", "", "0 to 14, others ignored"}},
        {'I', AnyNumber, "I l: the sediment load of size l that enters through the inflow.",
         {real("sediment inflow", "kg/s", "0", "")}, "Input error for I in control", "I 1 14.18", {"size", "", "", "0 to l"}},
        {'L', AnyNumber, "L n: n contour levels of a graphical host, then the levels." KEPT, {reals("levels", "", "", "")},
         "Input error for L in control", "L 2 100 101", {"levels", "", "", "0 to 20"}},
        {'N', AnyNumber, "N s l f: the fraction f of size l in bed sample s; the fractions of every sample up to the highest given must "
                         "sum to 1 (sample 0 is size 1 alone unless given).",
         {whole("size", "", "", "0 to 19"), real("fraction", "", "sample 0: 1 for size 1", "0 to 19")}, "Input error for N in control",
         "N 1 1 1.0", {"bed sample", "", "", "0 to 19"}},
        {'S', AnyNumber, "S l d w: the grain diameter and the fall velocity of sediment size l; with any S data set every size must "
                         "have a diameter.",
         {real("grain diameter", "m", "0", "0 to 1e6"), real("fall velocity", "m/s", "0", "0 to 1e6")}, "Input error for S in control",
         "S 1 0.0003 0.04", {"size", "", "", "0 to l+1"}},
        {'T', NoNumber, "The title of the case: the rest of the line. The plot files show up to 200 characters; the first 28 are kept where a file stores the title.", {text("title", "none", "")}, "",
         "T Straight channel", {}},
        {'Q', 0, "Q 0 m name: the name of water-quality component m.",
         {whole("component", "", "", "0 to 39"), text("name", "", "a word")}, "Input error for Q", "Q 0 0 tracer", {}},
        {'Q', 1, "Q 1 m r: component m gains r per second in every cell (a constant source, in the component's unit per second).",
         {whole("component", "", "", "0 to 100"), real("rate", "", "", "")}, "Input error for Q", "Q 1 0 0.001", {}},
        {'Q', 2, "Q 2 m a r: component m gains r times component a per second in every cell (negative r with a = m: decay).",
         {whole("component", "", "", "0 to 100"), whole("from component", "", "", "0 to the number of F 50"), real("rate", "1/s", "", "")},
         "Input error for Q", "Q 2 0 0 -0.002", {}},
        {'Q', 3, "Q 3 m a b r: component m gains r times component a times component b per second in every cell.",
         {whole("component", "", "", "0 to 100"), whole("first component", "", "", "0 to the number of F 50"),
          whole("second component", "", "", "0 to the number of F 50"), real("rate", "", "", "")},
         "Input error for Q", "Q 3 0 0 0 -0.001", {}},
        {'Q', 4, "Q 4 m a b r s: component m gains the larger of r times a times b and b itself, per second, in every cell.",
         {whole("component", "", "", "0 to 100"), whole("first component", "", "", "0 to the number of F 50"),
          whole("second component", "", "", "0 to the number of F 50"), real("rate", "", "", ""), real("second value", "", "", "")},
         "Input error for Q", "Q 4 0 0 0 0.1 0", {}},
        {'Q', 5, "Q 5 m r: component m is carried down between the cells of each column at the rate r (settling).",
         {whole("component", "", "", "0 to 100"), real("rate", "m/s", "", "")}, "Input error for Q", "Q 5 0 0.001", {}},
        {'Q', 1001, "As Q 1, in the top cells only (exchange through the water surface).",
         {whole("component", "", "", "0 to 100"), real("rate", "", "", "")}, "Input error for Q", "Q 1001 0 0.001", {}},
        {'Q', 1002, "Q 1002 m a r s: in the top cells component m moves towards the level s at the rate r (reaeration towards "
                    "saturation); a is read but not used; s may be left out (0).",
         {whole("component", "", "", "0 to 100"), whole("from component", "", "", "0 to the number of F 50"), real("rate", "1/s", "", ""),
          real("level", "", "0", "")},
         "Input error for Q", "Q 1002 0 0 0.01 8", {}},
        {'Q', 1003, "As Q 3, in the top cells only.",
         {whole("component", "", "", "0 to 100"), whole("first component", "", "", "0 to the number of F 50"),
          whole("second component", "", "", "0 to the number of F 50"), real("rate", "", "", "")},
         "Input error for Q", "Q 1003 0 0 0 0.001", {}},
        {'Q', 1004, "As Q 4, in the top cells only.",
         {whole("component", "", "", "0 to 100"), whole("first component", "", "", "0 to the number of F 50"),
          whole("second component", "", "", "0 to the number of F 50"), real("rate", "", "", ""), real("second value", "", "", "")},
         "Input error for Q", "Q 1004 0 0 0 0.1 0", {}},
        {'Q', 1012, "As Q 2, in the top cells only.",
         {whole("component", "", "", "0 to 100"), whole("from component", "", "", "0 to the number of F 50"), real("rate", "1/s", "", "")},
         "Input error for Q", "Q 1012 0 0 0.001", {}},
        {'Q', 2001, "As Q 1, in the bed cells only (exchange with the bed).",
         {whole("component", "", "", "0 to 100"), real("rate", "", "", "")}, "Input error for Q", "Q 2001 0 0.001", {}},
        {'Q', 2002, "As Q 2, in the bed cells only.",
         {whole("component", "", "", "0 to 100"), whole("from component", "", "", "0 to the number of F 50"), real("rate", "1/s", "", "")},
         "Input error for Q", "Q 2002 0 0 0.001", {}},
        {'Q', 2003, "As Q 3, in the bed cells only.",
         {whole("component", "", "", "0 to 100"), whole("first component", "", "", "0 to the number of F 50"),
          whole("second component", "", "", "0 to the number of F 50"), real("rate", "", "", "")},
         "Input error for Q", "Q 2003 0 0 0 0.001", {}},
        {'Q', 2004, "As Q 4, in the bed cells only.",
         {whole("component", "", "", "0 to 100"), whole("first component", "", "", "0 to the number of F 50"),
          whole("second component", "", "", "0 to the number of F 50"), real("rate", "", "", ""), real("second value", "", "", "")},
         "Input error for Q", "Q 2004 0 0 0 0.1 0", {}},
    };
}

struct Catalogue {
    std::vector<DataSetEntry> entries;
    std::vector<Entry> source;  // the same order: kinds, examples, number fields
};

const Catalogue& catalogue()
{
    static const Catalogue built = [] {
        Catalogue c;
        for (auto part : {f_entries, g_entries, k_p_w_entries, other_entries})
            for (Entry& e : part()) c.source.push_back(std::move(e));
        std::stable_sort(c.source.begin(), c.source.end(),
                         [](const Entry& a, const Entry& b) { return a.letter != b.letter ? a.letter < b.letter : a.number < b.number; });
        for (const Entry& e : c.source) {
            DataSetEntry d{e.letter, e.number, e.meaning, {}, e.error};
            for (const Field& field : e.fields) d.fields.push_back(field.entry);
            c.entries.push_back(std::move(d));
        }
        return c;
    }();
    return built;
}

const Entry& source_of(const DataSetEntry& entry)
{
    const Catalogue& c = catalogue();
    return c.source[static_cast<std::size_t>(&entry - c.entries.data())];
}

}  // namespace

const std::vector<DataSetEntry>& data_set_catalogue()
{
    return catalogue().entries;
}

const DataSetEntry* find_data_set(char letter, int number)
{
    const DataSetEntry* letter_entry = nullptr;
    for (const DataSetEntry& e : data_set_catalogue()) {
        if (e.letter != letter) continue;
        if (e.number == number) return &e;
        if (e.number == AnyNumber || e.number == NoNumber) letter_entry = &e;
    }
    return letter_entry;
}

FieldKind field_kind(const DataSetEntry& entry, std::size_t field)
{
    return source_of(entry).fields.at(field).kind;
}

bool field_repeats(const DataSetEntry& entry, std::size_t field)
{
    return source_of(entry).fields.at(field).repeats;
}

const char* data_set_example(const DataSetEntry& entry)
{
    return source_of(entry).example;
}

const FieldEntry* number_field(const DataSetEntry& entry)
{
    return entry.number == AnyNumber ? &source_of(entry).number_field : nullptr;
}

const std::vector<RunLetterEntry>& run_letter_catalogue()
{
    static const std::vector<RunLetterEntry> letters = {
        {'A', "ends the run at once with exit status 0"},
        {'B', "changes the bed once from the sediment computed last (a steady run writes `loggfil` and `koordina.new`)"},
        {'D', "computes the depth-averaged flow"},
        {'I', "sets up the sediment: grain sizes, bed fractions, bed concentrations and the inflow load of I"},
        {'M', "writes the results: the file that F 48 chooses"},
        {'Q', "computes the water-quality components (F 50, Q, G 17, G 18)"},
        {'R', "reads the flow field of an earlier run from `result` (in the first two passes only)"},
        {'S', "computes the sediment and the bed change, steady or transient as F 37 says"},
        {'V', "computes the initial water levels again; the velocities stay (only with a water surface, K 2)"},
        {'W', "computes the flow (depth-averaged with F 44 1)"},
        {'X', "reads the grid of an earlier run from `koosurf` and `xcyc`"},
    };
    return letters;
}

const std::vector<PlotCodeEntry>& plot_code_catalogue()
{
    constexpr const char* Named = "a number for the variable's name";
    static const std::vector<PlotCodeEntry> codes = {
        {'A', "D90 of the active bed layer", "", ""},
        {'D', "depth-averaged horizontal speed", "", ""},
        {'E', "residual of epsilon (not kept per cell: written as 0)", Named, ""},
        {'F', "Froude number of the depth-averaged speed", "", ""},
        {'H', "residual of the horizontal velocity (written as 0)", Named, ""},
        {'I', "vertical eddy diffusivity, divided by 1000", "", ""},
        {'J', "D50 of the inactive bed layer below", "", ""},
        {'K', "residual of k (written as 0)", Named, ""},
        {'L', "thickness of the active bed layer", "", ""},
        {'P', "porosity (F 7 P)", Named, ""},
        {'R', "residual of the pressure (written as 0)", Named, ""},
        {'V', "horizontal speed", "", ""},
        {'W', "residual of the vertical velocity (written as 0)", Named, ""},
        {'a', "D50 of the active bed layer", "", ""},
        {'b', "bed-form height", "", ""},
        {'c', "sediment concentration", Named, "the size (0 all sizes)"},
        {'d', "eddy viscosity", Named, ""},
        {'e', "epsilon, the dissipation of turbulence", "", ""},
        {'f', "bed fraction of the size of P 3", "", ""},
        {'g', "how far the start-up lowered the bed to a shelf of the minimum depth (m; 0 where the bed is that of the grid file): the dry ground of the grid", "", ""},
        {'h', "bed roughness over the depth", "", ""},
        {'i', "number of cells in the vertical", "", ""},
        {'k', "turbulent kinetic energy k", Named, ""},
        {'l', "sediment over the non-erodible level (F 41, F 42, `koomin`)", "", ""},
        {'m', "bed shear stress", "", ""},
        {'p', "pressure", Named, ""},
        {'q', "water-quality component", Named, "the component"},
        {'r', "bed roughness", "", ""},
        {'s', "bed movement of the last bed change", "", ""},
        {'t', "sediment of both bed layers", "", ""},
        {'u', "horizontal speed (as V)", "", ""},
        {'v', "water level", "", ""},
        {'w', "vertical velocity", Named, ""},
        {'x', "vertical temperature gradient", "", ""},
        {'y', "water depth", "", ""},
        {'z', "bed level", "", ""},
    };
    return codes;
}

namespace {

const char* letter_title(char letter)
{
    switch (letter) {
    case 'B': return "bed composition (second pass)";
    case 'F': return "general settings";
    case 'G': return "grid, openings, sources, output";
    case 'H': return "water-quality tables";
    case 'I': return "sediment inflow";
    case 'K': return "iterations and solvers";
    case 'L': return "contour levels";
    case 'N': return "bed samples";
    case 'P': return "plots";
    case 'Q': return "water-quality terms and names";
    case 'S': return "sediment sizes";
    case 'T': return "title";
    case 'W': return "flow, start-up, blocks and walls";
    default: return "";
    }
}

const char* kind_name(FieldKind kind, bool repeats)
{
    switch (kind) {
    case FieldKind::Whole: return repeats ? "whole numbers" : "whole number";
    case FieldKind::Number: return repeats ? "numbers" : "number";
    case FieldKind::Letter: return repeats ? "letters" : "letter";
    case FieldKind::Text: return "text";
    }
    return "";
}

// A table cell: a bar would end the cell, a line end the row.
std::string cell(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += "<br>";
        else
            out += c;
    }
    return out.empty() ? "" : out;
}

std::string heading(const DataSetEntry& e)
{
    char h[24];
    if (e.number >= 0)
        std::snprintf(h, sizeof h, "%c %d", e.letter, e.number);
    else
        std::snprintf(h, sizeof h, e.number == AnyNumber ? "%c n" : "%c", e.letter);
    return h;
}

void field_row(std::string& out, const FieldEntry& f, const char* kind)
{
    out += "| " + cell(f.name) + " | " + cell(f.unit) + " | " + kind + " | " + cell(f.default_value[0] ? f.default_value : "must be given") +
           " | " + cell(f.limits) + " |\n";
}

}  // namespace

std::string data_set_reference()
{
    std::string out =
        "# The data sets of `control`\n"
        "\n"
        "<!-- Written by `zefra --data-sets` from engine/input/data_set_catalogue.cpp; do not edit by hand.\n"
        "     After a change of the catalogue: build/zefra --data-sets > docs/data_sets.md -->\n"
        "\n"
        "Every data set the engine reads from `control`: a capital letter, a number and its fields, normally one line. "
        "The reader takes the file character by character, so a remark behind the fields must not contain one of the capitals "
        "B F G H I K L N P Q S T W; a data set may run over several lines. A data set given twice: the last one wins, "
        "except those that add a record (G 7, G 13, ...). A letter and number not listed here is no data set: the run names it "
        "in the log and its end line and ignores it.\n"
        "\n"
        "In the tables, *default* is what the engine uses when the data set (or the field) is not given, and *limits* are "
        "what the reader accepts: a value outside ends the run with the message given under the table, in the log `boogie` "
        "and the run's end line. x, y and z are the grid lines of G 1 in i, j and k, l its number of sediment sizes. "
        "The examples are written for the grid `G 1 12 8 5 1`; where a data set needs another one, that comes first.\n"
        "\n"
        "Contents: [run letters of F 2](#run-letters-of-f-2), [plot codes of G 24](#plot-codes-of-g-24)";
    char last = 0;
    for (const DataSetEntry& e : data_set_catalogue())
        if (e.letter != last) {
            last = e.letter;
            out += std::string(", [") + e.letter + "](#" + static_cast<char>(e.letter - 'A' + 'a') + "-" + "data-sets)";
        }
    out += ".\n";

    last = 0;
    for (const DataSetEntry& e : data_set_catalogue()) {
        if (e.letter != last) {
            last = e.letter;
            out += std::string("\n## ") + e.letter + " data sets\n\n" + e.letter + ": " + letter_title(e.letter) + ".\n";
        }
        out += "\n### " + heading(e) + "\n\n" + e.meaning + "\n";
        const char* example = data_set_example(e);
        if (example[0]) {
            out += "\n```\n";
            out += example;
            out += "\n```\n";
        }
        const FieldEntry* number = number_field(e);
        if (number || !e.fields.empty()) {
            out += "\n| Field | Unit | Kind | Default | Limits |\n|---|---|---|---|---|\n";
            if (number) field_row(out, *number, "whole number behind the letter");
            for (std::size_t n = 0; n < e.fields.size(); ++n) field_row(out, e.fields[n], kind_name(field_kind(e, n), field_repeats(e, n)));
        }
        if (e.error[0]) out += std::string("\nA bad value ends the run with \"") + e.error + (e.letter == 'Q' || e.letter == 'H' ? " ...\"" : "\"") + ".\n";
    }

    out += "\n## Run letters of F 2\n\n"
           "The letters of F 2 are executed in order, F 20 times; any other character is passed over.\n\n"
           "| Letter | What it does |\n|---|---|\n";
    for (const RunLetterEntry& r : run_letter_catalogue()) out += std::string("| ") + r.letter + " | " + cell(r.meaning) + " |\n";

    out += "\n## Plot codes of G 24\n\n"
           "Each variable of G 24 is a code letter and two whole numbers. The values are written at every level of the "
           "plot files that F 48 chooses.\n\n"
           "| Code | Variable | First number | Second number |\n|---|---|---|---|\n";
    for (const PlotCodeEntry& p : plot_code_catalogue())
        out += std::string("| ") + p.code + " | " + cell(p.meaning) + " | " + cell(p.level) + " | " + cell(p.size) + " |\n";
    return out;
}

}  // namespace zefra
