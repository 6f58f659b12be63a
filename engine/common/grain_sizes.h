// Grain-size distributions of a bed mixture: the order of the sizes from the
// finest to the coarsest and the percentiles (D50, D90).  The sizes of a run
// may be given in any order; everything here sorts them by diameter.
// Pure functions of the values passed; reads and writes no state.
#pragma once

#include <algorithm>
#include <array>

namespace zefra {

constexpr int GrainSizeCapacity = 20;  // sizes 1 ... n, n < GrainSizeCapacity

// The size indices 1 ... n from the finest to the coarsest; of two equal
// diameters the higher index counts as the finer.
struct SizeOrder {
    std::array<int, GrainSizeCapacity> index{};
    int n = 0;
    int finest() const { return index[0]; }
    int coarsest() const { return index[n - 1]; }
};

inline SizeOrder fine_to_coarse(const double* size, int n)
{
    SizeOrder order;
    order.n = std::clamp(n, 0, GrainSizeCapacity - 1);
    for (int m = 0; m < order.n; ++m) order.index[m] = order.n - m;
    std::stable_sort(order.index.begin(), order.index.begin() + order.n, [size](int a, int b) { return size[a] < size[b]; });
    return order;
}

// The diameter with the share p of the mixture finer than it.  Each class
// counts as finer up to its middle; between the middles of two neighbouring
// classes the diameter is interpolated linearly in the share.  Below the
// middle of the finest class: the finest size; above that of the coarsest:
// the coarsest.  `fraction(l)` is the share of size l.
template <class Fraction>
double size_finer_than(const double* size, int n, Fraction fraction, double p)
{
    const SizeOrder order = fine_to_coarse(size, n);
    if (order.n < 1) return 0.0;
    double finer = 0.0;
    for (int m = 0; m < order.n; ++m) {
        const int l = order.index[m];
        const double middle = finer + 0.5 * fraction(l);
        if (middle > p) {
            if (m == 0) return size[l];
            const int below = order.index[m - 1];
            const double w = std::clamp(2.0 * (middle - p) / (fraction(below) + fraction(l) + 1e-30), 0.0, 1.0);
            return w * size[below] + (1.0 - w) * size[l];
        }
        finer += fraction(l);
    }
    return size[order.coarsest()];
}

}  // namespace zefra
