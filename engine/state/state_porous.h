// Porous bed and vegetation settings (F 7 P, F 22, F 25, F 31), and the
// plants of each column as the file `vegdata` gives them.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/state/state_grid.h"

namespace zefra {

inline int FlagBedPoros = 0;   // F 7 P: allocates the porosity arrays
inline int FlagInitPoros = 0;  // the porous layer is built (file `porosity` read, or under the moving bed)
inline int FlagInitVeg = 0;    // the file `vegdata` is read
inline double MinPorosity = 0.35;
inline double RelaxPorosity = 2.0;
inline double RoughPoros1 = 0.5;
inline double RoughPoros2 = 0.8;
inline int DiamPoros = 5;
inline double PorosMult1 = 0.8;
inline double PorosMult2 = 0.8;

// The plant data of one column: values at four levels, linear in between;
// nothing below L0 or above L3.  The cells take them anew whenever they move.
struct PlantColumn {
    bool given = false;
    double level[4], porosity[4], stems[4], diameter[4], drag[4], eps[4];
};

// Every column (i, j) at i * (ynumber + 2) + j; filled when FlagInitVeg is set.
inline std::vector<PlantColumn> PlantColumns;

inline PlantColumn& plant_column(int i, int j)
{
    return PlantColumns[static_cast<std::size_t>(i) * (ynumber + 2) + j];
}

void default_porous_settings();

}  // namespace zefra
