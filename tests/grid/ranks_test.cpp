// The communication layer of the MPI ranks on one process (the default
// build, and a test process of the MPI build): one rank owning every
// cross-section, sums and exchanges that change nothing, and the slabs of
// the threads as before.
#include "engine/grid/ranks.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/grid/slabs.h"
#include "engine/state/field_array.h"
#include "engine/state/state_grid.h"

namespace zefra {
namespace {

struct GridSize {
    int saved = xnumber;
    explicit GridSize(int x) { xnumber = x; }
    ~GridSize() { xnumber = saved; }
};

TEST(Ranks, OneProcessIsOneRankOwningEveryCrossSection)
{
    const GridSize size(23);
    EXPECT_EQ(rank(), 0);
    EXPECT_EQ(rank_count(), 1);
    EXPECT_FALSE(on_ranks());
    EXPECT_EQ(own_planes().first, 2);
    EXPECT_EQ(own_planes().last, 23);
    EXPECT_EQ(computed_planes().first, 2);
    EXPECT_EQ(computed_planes().last, 23);
    // The slabs of the threads: width (xnumber - 1) / n, the last takes the rest.
    for (int n : {1, 3, 5}) {
        int next = 2;
        for (int s = 0; s < n; ++s) {
            const Slab a = slab(s, n), b = own_slab(s, n);
            EXPECT_EQ(a.first, next);
            EXPECT_EQ(a.last, s == n - 1 ? 23 : (s + 1) * (22 / n) + 1);
            EXPECT_EQ(a.first, b.first);
            EXPECT_EQ(a.last, b.last);
            next = a.last + 1;
        }
        EXPECT_EQ(next, 24);
    }
}

TEST(Ranks, SumsAndExchangesOfOneRankChangeNothing)
{
    const GridSize size(6);
    EXPECT_EQ(ordered_sum(0.1), 0.1);
    EXPECT_TRUE(any_rank(true));
    EXPECT_FALSE(any_rank(false));
    std::vector<double> values = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    share_plane_values(values);
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}));
    std::vector<double> data(8 * 3 * 2);
    for (std::size_t n = 0; n < data.size(); ++n) data[n] = 0.5 * n;
    const int extent[3] = {8, 3, 2};
    const std::ptrdiff_t stride[3] = {6, 2, 1};
    const Field3 a(data.data(), extent, stride);
    share_planes(a);
    share_planes({a, a});
    exchange_ghost_planes(a, GhostPlanes);
    for (std::size_t n = 0; n < data.size(); ++n) EXPECT_EQ(data[n], 0.5 * n);
    // Sums over one rank, and several vectors in one exchange.
    std::vector<double> sums = {0.1, -2.5, 1e-300}, other = values;
    ordered_sums(sums);
    EXPECT_EQ(sums, (std::vector<double>{0.1, -2.5, 1e-300}));
    share_plane_values({&values, &other});
    EXPECT_EQ(values, other);
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}));
    int status = -3;
    EXPECT_TRUE(ranks_end_together(status));
    EXPECT_EQ(status, -3);
}

}  // namespace
}  // namespace zefra
