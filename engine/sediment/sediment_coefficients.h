// Convection-diffusion coefficients of the suspended sediment (volume-flux
// units), built on the frozen flow.
// Reads the face fluxes, diff, the geometry, the sediment settings and
// fall velocities, the wall markers and OBlok; writes ae … an, aee … ann and
// at, ab, ap, catt, cabb.  The flow's face fluxes are left as they are: the
// secondary current of F 158 and the missing vertical flux of a
// depth-averaged flow (F 44 1) enter the sediment's coefficients only.
#pragma once

#include "engine/grid/layers.h"

namespace zefra {

// Horizontal coefficients ae, aw, an, as (and aee ... ann) shared by every
// size.  diff holds the eddy viscosity; F 12's Schmidt number makes it the
// diffusivity.
void coeffe_setup();

// The same on the given layers: the water cells, or the columns of the
// depth-averaged sediment (index 0: column fluxes, face areas over the whole
// depth, the column diffusivity; first-order coefficients only).  With
// F 158 the J-faces carry the secondary current SentripentalVelo besides the
// water; the second-order and multi-block coefficients, which read flow2
// themselves, get it lent in flow2 for the call, which is given back
// unchanged.
void horizontal_sediment_coefficients(Layers layers);

// The central coefficient of a blocked cell or column: it holds the
// concentration there at 0 (far above HeldCellLimit, so the solvers leave it).
constexpr double BlockedCentre = 1e25;

// Vertical coefficients at, ab (and catt, cabb) and the central coefficient
// ap of each size, with the settling velocity and the size's own Schmidt
// number; blocked cells get ap = BlockedCentre.  An ap near zero in a water cell is
// reported and sets FlagErrorBreak (steady runs).  Under a depth-averaged
// flow (F 44 1) the water carries no sediment vertically.
void coeffe_setup2();

// Whether the coefficients are second-order upwind (F 27 1, with its
// second-neighbour arrays allocated): aee ... ann horizontally, catt and cabb
// per size vertically, between the suspended cells only.
bool second_order_sediment();

}  // namespace zefra
