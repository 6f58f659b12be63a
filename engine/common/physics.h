// Physical constants shared by the start-up and the solvers, and the
// Strickler law of bed friction.
#pragma once

#include <cmath>

namespace zefra {

constexpr double Gravity = 9.81;         // m/s2
constexpr double WaterDensity = 1000.0;  // kg/m3
constexpr double Kappa = 0.4;            // von Karman constant of the log law
constexpr double CMu = 0.09;             // k-epsilon constant of the eddy viscosity

// The weight of a cubic metre of water, rho g (N/m3).
constexpr double SpecificWeight = WaterDensity * Gravity;
static_assert(SpecificWeight == 9810.0, "rho g must round to the 9810 N/m3 the solvers were written with");

// The Strickler law: a bed of roughness ks (m) has the coefficient
// M = 26 / ks^(1/6) (m^(1/3)/s).
constexpr double StricklerConstant = 26.0;

// The roughness height ks (m) of a Strickler coefficient M.
inline double strickler_roughness(double m)
{
    return std::pow(StricklerConstant / m, 6.0);
}

}  // namespace zefra
