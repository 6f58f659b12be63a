// The flow solver on MPI ranks (built with -DZEFRA_MPI=ON): each rank owns a
// contiguous range of cross-sections (cells of the I index), split as the
// slabs of the threads are,
//
//   i =   2 ... w+1 | w+2 ... 2w+1 | ... | (n-1)w+2 ... xnumber
//         rank 0      rank 1               rank n-1 (takes the rest)
//
// with w = (xnumber - 1) / n.  A kernel computes the rank's planes (and the
// ghost planes beside them, so that the faces it owns see correct
// couplings).  With whole arrays the planes are then shared so that every
// rank holds the same state again; a steady 3D flow instead keeps each rank
// to its own planes and those beside them (OwnPlanesOnly below).  The point sweeps run on the
// rank's own planes and exchange the ghost planes after each pass.  Sums over
// ranks are taken in rank order, so that a result does not depend on timing.
//
// Without ZEFRA_MPI (the default build) there is one rank: every call is a
// no-op or returns the serial answer.  No MPI call may be made inside an
// OpenMP region.
// Reads xnumber and MBNo; writes the arrays it is handed, and every field
// array of the pool when it makes them whole or gives planes back.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/state/field_array.h"

namespace zefra {

// The planes a stencil reaches beyond a rank's own: two for the second-order
// schemes.
constexpr int GhostPlanes = 2;

// The planes beside its own a rank holds while the ranks keep their own
// planes: a step computes the own planes and the GhostPlanes beside them
// (as with whole arrays), and its stencils reach GhostPlanes further.
constexpr int HeldPlanes = 2 * GhostPlanes;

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

// Every plane of cells, i = 2 ... xnumber; while the ranks keep their own
// planes (below) those a kernel on slabs computes (computed_planes()).
PlaneRange all_planes();

// The cells of rank r, or of this rank.
PlaneRange rank_planes(int r);
PlaneRange own_planes();

// The own cells and up to GhostPlanes beyond them, within 2 ... xnumber:
// what a kernel on slabs computes on this rank.
PlaneRange computed_planes();

// Own planes.  While a steady 3D flow solves on ranks, each rank writes
// only its own planes and the HeldPlanes beside them (the first rank also
// those below the cells, the last those above): the pages of the other
// planes are never touched, so a rank takes the memory of its part of the
// river.  A step computes what it computes with whole arrays, and the
// planes beside the own ones come from the neighbours instead of the whole
// arrays from all; the files gather on the first rank, and a step that
// needs the whole river on every rank (a message about another rank's
// cell) first makes the arrays whole.
bool own_planes_only();

// For the life of the object the ranks keep their own planes (when `wanted`,
// on ranks): at its start each rank gives the memory of the other planes of
// every field array back to the system.  At its end, or at
// make_arrays_whole(), every rank takes the planes of the others of every
// field array, and holds the whole arrays again.
// `whole_at_end` false: the run ends after it (its last letter), and only the
// first rank, which writes what follows, takes the whole arrays; the others
// keep their planes.
class OwnPlanesOnly {
public:
    explicit OwnPlanesOnly(bool wanted, bool whole_at_end = true);
    ~OwnPlanesOnly();
    OwnPlanesOnly(const OwnPlanesOnly&) = delete;
    OwnPlanesOnly& operator=(const OwnPlanesOnly&) = delete;

private:
    bool active_;
    bool whole_at_end_;
};

// The start-up of a run whose first flow keeps each rank to its own planes
// computes the cells of the held planes only (held_of below), so that no
// rank ever takes the memory of the whole river: the node coordinates,
// the plan fields and the streamwise profiles stay whole (every rank
// computes them alike from the grid), the cell fields are right on the
// held planes alone.  A sum or a check over the whole river then takes
// the parts of every rank.
// start_on_own_planes() begins it (on ranks; otherwise nothing); the first
// OwnPlanesOnly takes it over, and end_start_on_own_planes() ends it before
// anything else (the arrays become whole on every rank).
void start_on_own_planes();
void end_start_on_own_planes();
bool starting_on_own_planes();

// Where ranks gave back the planes of others: every field array becomes
// whole on every rank (all ranks must call it together).  Otherwise nothing.
void make_arrays_whole();

// The same, but only the first rank takes the whole arrays (it writes the
// files), and of them only those the files read: the work space of the
// equations (field_pool::is_work) stays in parts.  The others keep theirs
// as they are.
void gather_to_first_rank();

// For the life of the object the first rank holds the whole arrays, to write
// the files (the others run the writers on their planes, into nothing); at
// its end, while the ranks keep their own planes, the other planes are given
// back again.
class ArraysOnFirstRank {
public:
    ArraysOnFirstRank();
    ~ArraysOnFirstRank();
    ArraysOnFirstRank(const ArraysOnFirstRank&) = delete;
    ArraysOnFirstRank& operator=(const ArraysOnFirstRank&) = delete;
};

// The planes 0 ... extent-1 of an array indexed by the cell planes that this
// rank holds true values of: all of them with whole arrays; while the ranks
// keep their own planes the own cells and the HeldPlanes beside them, the
// first rank also the planes below, the last those above.
PlaneRange held_planes(int extent);

// The elements of the planes this rank holds of `a` (the whole array with
// whole arrays), one run in memory: first ... last - 1.
struct HeldValues {
    double *first, *last;
};
HeldValues held_values(const Field3& a);

// Sets every element of the planes this rank holds of `a` to `value`.
void fill_held_planes(const Field3& a, double value);
void fill_held_planes(const IField3& a, int value);
void fill_held_planes(const Field4& a, double value);

// The planes first ... last that this rank holds (all of them with whole
// arrays): what a step over those planes computes.
PlaneRange held_of(int first, int last);

// Whether this rank holds plane i (every plane with whole arrays).
bool holds_plane(int i);

// Whether this rank holds the node coordinates of the whole river: with
// whole arrays and in a start-up on the own planes.  While the ranks keep
// their own planes in the iterations a rank holds the node lines of its
// held planes and the one below them; what it computes of the geometry
// (a moved surface) covers those planes alone.
bool grid_whole_here();

// After a step that computed the rank's planes (computed_planes()): the
// arrays are whole again (shared) or, while the ranks keep their own planes,
// their ghost planes come from the neighbours.
void spread_planes(std::initializer_list<Field3> arrays);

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

// Input files are read once, by the first rank, and their bytes given to
// every rank: all ranks see the same input, a file the first rank wrote a
// moment before included (the others write nothing), and a cluster's file
// system is asked once.  Every rank must ask for the same files in the same
// order, as every rank runs the same reading code.
//
// Opens `path` for reading: on one rank the file itself; on ranks a stream
// over the bytes the first rank read, kept in `bytes` (which must outlive
// the stream).  Null on every rank when the first rank cannot open it.
std::FILE* open_input(const char* path, const char* mode, std::string& bytes);

// Whether the first rank can open `path` for reading (the same answer on all).
bool input_readable(const char* path);

// Every rank's `mine` (of any length), one after the other in rank order:
// the same on all.
std::vector<double> gathered(const std::vector<double>& mine);

// The values of the first rank, on every rank (a figure only the first
// rank computes right: the inflow face lies in its planes).
void first_rank_values(double* v, int count);

// Whether `flag` is set on any rank (the same answer on all).
bool any_rank(bool flag);

// Whether a signal asked any rank to stop the run (the same answer on all).
// Every rank then takes the signal as its own (the largest number noted),
// so that all end alike: with its status and its name in the log.
bool any_rank_interrupted();

// What this rank has spent on meeting the others since the last reset, by
// kind: the ghost planes of the sweeps, the shares of whole arrays after a
// step, and the small collectives (sums in rank order, plane values, flags).
// Bytes are those the rank receives; seconds include the waits for a rank
// that comes later.  Kept for the benchmarks; all zero without ranks.
struct RankTraffic {
    struct Kind {
        long calls = 0;
        double bytes = 0.0, seconds = 0.0;
    };
    Kind ghost, share, sum;
    // At the end of the last iterations in which the ranks kept their own
    // planes (0 if none did): the memory resident in this process and in
    // its field arrays, and the size of the field arrays, MB.
    double resident_megabytes = 0.0, arrays_megabytes = 0.0, arrays_total_megabytes = 0.0;
};
RankTraffic rank_traffic();
void reset_rank_traffic();

// On ranks, writes to the log what this rank spent on meeting the others
// over `iterations` outer iterations of `seconds`: "Ranks: 2 ranks, per outer
// iteration ...".  Nothing on one rank.
void log_rank_traffic(long iterations, double seconds);

// At the end of the run letters, on ranks (all ranks call it together): the
// memory each process holds then and its peak, to the log ("Ranks: at the
// end of the run the processes hold ...").  In a run that ends with a steady
// flow only the first rank, which writes the files, takes the whole arrays.
void log_rank_memory();

// Waits until every rank has come here: the files the first rank wrote
// before (the only one that writes) are then there for every rank to read.
void ranks_meet();

// Whether the ranks have reached the end of the run together: waits for all
// of them and gives every rank the status of the first; false when some rank
// does not come (it is stuck in the computation, or ended otherwise).
bool ranks_end_together(int& status);

// Ends every rank of the run with `status`.
[[noreturn]] void abort_all_ranks(int status);

}  // namespace zefra
