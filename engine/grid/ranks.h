// The flow solver on MPI ranks (built with -DZEFRA_MPI=ON): each rank owns a
// contiguous range of cross-sections (cells of the I index), split as the
// slabs of the threads are,
//
//   i =   2 ... w+1 | w+2 ... 2w+1 | ... | (n-1)w+2 ... xnumber
//         rank 0      rank 1               rank n-1 (takes the rest)
//
// with w = (xnumber - 1) / n.  Every rank holds the whole arrays: a kernel
// computes the rank's planes (and the ghost planes beside them, so that the
// faces it owns see correct couplings), and the planes are then shared so
// that every rank holds the same state again.  The point sweeps run on the
// rank's own planes and exchange the ghost planes after each pass.  Sums over
// ranks are taken in rank order, so that a result does not depend on timing.
//
// Without ZEFRA_MPI (the default build) there is one rank: every call is a
// no-op or returns the serial answer.  No MPI call may be made inside an
// OpenMP region.
// Reads xnumber and MBNo; writes the arrays it is handed.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/state/field_array.h"

namespace zefra {

// The planes a stencil reaches beyond a rank's own: two for the second-order
// schemes.
constexpr int GhostPlanes = 2;

// Starts the ranks of the process (MPI_Init, once a process; MPI_Finalize at
// its exit); without MPI it does nothing.
class RankSession {
public:
    RankSession(int& argc, char**& argv);
    ~RankSession();
    RankSession(const RankSession&) = delete;
    RankSession& operator=(const RankSession&) = delete;
};

// This process's rank (0 ... rank_count() - 1) and the number of ranks.
int rank();
int rank_count();

// Whether the run is split over more than one rank.  A grid with side
// blocks (W 3) is not: every rank computes it whole, as one process does
// (its sweeps cross the joints between any cross-sections), and only the
// first writes.
bool on_ranks();

// Cells i = first ... last.
struct PlaneRange {
    int first, last;
};

// The cells of rank r, or of this rank.
PlaneRange rank_planes(int r);
PlaneRange own_planes();

// The own cells and up to GhostPlanes beyond them, within 2 ... xnumber:
// what a kernel on slabs computes on this rank.
PlaneRange computed_planes();

// Every rank's own planes of `a` go to every other rank; the first rank also
// sends the planes below its cells (the inflow), the last those above
// (the outflow), so that afterwards every rank holds the whole array.
void share_planes(const Field3& a);
void share_planes(const IField3& a);

// The same for several arrays at once, in one exchange.
void share_planes(std::initializer_list<Field3> arrays);

// The `depth` planes beside this rank's own planes come from its neighbours.
void exchange_ghost_planes(const Field3& a, int depth);

// The sum of one part per rank, added in rank order: the same on every rank.
double ordered_sum(double part);

// Every entry of `v` becomes the sum of that entry over the ranks, added in
// rank order: the same on every rank.
void ordered_sums(std::vector<double>& v);

// Entries first ... last of `v` (this rank's planes) go to every rank; the
// entries of every rank's planes are then the same on all.  Several vectors
// of one length go in one exchange.
void share_plane_values(std::vector<double>& v);
void share_plane_values(std::initializer_list<std::vector<double>*> vectors);

// Whether `flag` is set on any rank (the same answer on all).
bool any_rank(bool flag);

// Whether the ranks have reached the end of the run together: waits for all
// of them and gives every rank the status of the first; false when some rank
// does not come (it is stuck in the computation, or ended otherwise).
bool ranks_end_together(int& status);

// Ends every rank of the run with `status`.
[[noreturn]] void abort_all_ranks(int status);

}  // namespace zefra
