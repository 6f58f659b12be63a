#include "engine/grid/ranks.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "engine/common/boogie.h"
#include "engine/common/interrupt.h"
#include "engine/state/field_array.h"
#include "engine/state/state_grid.h"

#ifdef ZEFRA_MPI
#include <mpi.h>
#endif

namespace zefra {

namespace {

// The run's ranks, set by the session (one rank without MPI).
struct Ranks {
    int rank = 0, count = 1;
    bool own_only = false;      // the ranks keep their own planes (OwnPlanesOnly)
    bool parts = false;         // planes were given back: the arrays are not whole on every rank
    bool first_whole = false;   // ... but on the first rank, which gathered them for its files
    bool kept_sampled = false;  // the memory they took so has been noted
    bool starting = false;      // the start-up computes the held planes (start_on_own_planes)
    RankTraffic traffic;
#ifdef ZEFRA_MPI
    bool started = false;
    MPI_Comm end = MPI_COMM_NULL;  // the end of the run only: never meets a collective of the computation
#endif
};

Ranks& ranks()
{
    static Ranks r;
    return r;
}

// How long the first rank waits for the others at the end of a run before
// it ends them all.  The others compute in step with it and write nothing:
// when it ends, they end at the same point, or they wait for it in a
// collective of the computation (it met an error alone, writing a file).
// They themselves wait for it as long as it takes (it may be writing the
// results).
[[maybe_unused]] constexpr double EndWaitSeconds = 10.0;

// Memory resident in this process, MB (0 where /proc does not say).
double resident_megabytes()
{
    std::FILE* fp = std::fopen("/proc/self/statm", "r");
    if (!fp) return 0.0;
    long size = 0, resident = 0;
    const bool read = std::fscanf(fp, "%ld %ld", &size, &resident) == 2;
    std::fclose(fp);
    return read ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0.0;
}

// Two figures of every rank, gathered in pairs, as two lists "a, b, c": the
// first figures with `decimals` decimals, the second with `second_decimals`.
std::pair<std::string, std::string> rank_lists(const std::vector<double>& all, int decimals, int second_decimals = 0)
{
    std::string first, second;
    char figure[32];
    for (std::size_t r = 0; r + 1 < all.size(); r += 2) {
        std::snprintf(figure, sizeof figure, "%s%.*f", r == 0 ? "" : ", ", decimals, all[r]);
        first += figure;
        std::snprintf(figure, sizeof figure, "%s%.*f", r == 0 ? "" : ", ", second_decimals, all[r + 1]);
        second += figure;
    }
    return {first, second};
}

}  // namespace

RankTraffic rank_traffic()
{
    return ranks().traffic;
}

void reset_rank_traffic()
{
    ranks().traffic = RankTraffic{};
}

void log_rank_traffic(long iterations, double seconds)
{
    if (!on_ranks() || iterations < 1) return;
    const RankTraffic& t = ranks().traffic;
    const double n = static_cast<double>(iterations);
    const double waiting = t.ghost.seconds + t.share.seconds + t.sum.seconds;
    log_append("Ranks: %d ranks, per outer iteration %.0f exchanges of ghost planes (%.1f KB received each), %.0f shares of whole arrays "
               "(%.1f MB received), %.0f small collectives; %.0f %% of the %.1f s in these meetings (ghost planes %.0f %%, shares %.0f %%)\n",
               rank_count(), t.ghost.calls / n, t.ghost.calls ? t.ghost.bytes / 1024.0 / t.ghost.calls : 0.0, t.share.calls / n,
               t.share.bytes / 1048576.0 / n, t.sum.calls / n, seconds > 0.0 ? 100.0 * waiting / seconds : 0.0, seconds,
               seconds > 0.0 ? 100.0 * t.ghost.seconds / seconds : 0.0, seconds > 0.0 ? 100.0 * t.share.seconds / seconds : 0.0);
    // Each rank kept its own planes: the memory that took on the ranks.
    if (own_planes_only()) {
        const field_pool::PoolBytes arrays = field_pool::pool_bytes();
        const auto [held, processes] = rank_lists(gathered({arrays.resident / 1048576.0, resident_megabytes()}), 1);
        log_append("Ranks: each kept its own planes: field arrays resident %s MB of %.1f MB (whole processes %s MB)\n", held.c_str(),
                   arrays.total / 1048576.0, processes.c_str());
    }
}

void log_rank_memory()
{
    if (!on_ranks()) return;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto [held, peaks] = rank_lists(gathered({resident_megabytes(), usage.ru_maxrss / 1024.0}), 1, 1);
    log_append("Ranks: at the end of the run the processes hold %s MB; their peaks %s MB\n", held.c_str(), peaks.c_str());
}

int rank()
{
    return ranks().rank;
}

int rank_count()
{
    return ranks().count;
}

PlaneRange all_planes()
{
    if (!own_planes_only()) return {2, xnumber};
    return computed_planes();
}

bool on_ranks()
{
    return rank_count() > 1 && MBNo == 0;
}

PlaneRange rank_planes(int r)
{
    const int n = on_ranks() ? rank_count() : 1;
    const int width = (xnumber - 1) / n;
    return {r * width + 2, r == n - 1 ? xnumber : (r + 1) * width + 1};
}

PlaneRange own_planes()
{
    return rank_planes(on_ranks() ? rank() : 0);
}

PlaneRange computed_planes()
{
    const PlaneRange own = own_planes();
    if (!on_ranks()) return own;
    return {std::max(2, own.first - GhostPlanes), std::min(xnumber, own.last + GhostPlanes)};
}

bool own_planes_only()
{
    return ranks().own_only && on_ranks();
}

PlaneRange held_planes(int extent)
{
    if (!own_planes_only()) return {0, extent - 1};
    const PlaneRange own = own_planes();
    return {rank() == 0 ? 0 : own.first - HeldPlanes, rank() == rank_count() - 1 ? extent - 1 : std::min(extent - 1, own.last + HeldPlanes)};
}

namespace {

// The elements of the planes this rank holds of `a`, one run in memory.
template <class T, int N>
std::pair<T*, T*> held_span(const Field<T, N>& a)
{
    if (!a) return {nullptr, nullptr};
    const PlaneRange held = held_planes(a.extent(0));
    const std::size_t plane = a.size() / static_cast<std::size_t>(a.extent(0));
    return {a.data() + held.first * plane, a.data() + (held.last + 1) * plane};
}

// Sets every element of the planes this rank holds of `a` to `value`.
template <class T, int N>
void fill_held(const Field<T, N>& a, T value)
{
    const auto [first, last] = held_span(a);
    std::fill(first, last, value);
}

}  // namespace

void fill_held_planes(const Field3& a, double value)
{
    fill_held(a, value);
}

void fill_held_planes(const IField3& a, int value)
{
    fill_held(a, value);
}

void fill_held_planes(const Field4& a, double value)
{
    fill_held(a, value);
}

HeldValues held_values(const Field3& a)
{
    const auto [first, last] = held_span(a);
    return {first, last};
}

PlaneRange held_of(int first, int last)
{
    const PlaneRange held = held_planes(last + 1);
    return {std::max(first, held.first), std::min(last, held.last)};
}

bool grid_whole_here()
{
    return !own_planes_only() || ranks().starting || !ranks().parts;
}

bool holds_plane(int i)
{
    const PlaneRange p = held_of(i, i);
    return p.first <= p.last;
}

namespace {

// The pages of the planes this rank does not hold go back to the system:
// they read as zeros until written again (make_arrays_whole writes them
// all).  Only the blocks mapped whole from the system (page-aligned) are
// given back.
void release_other_planes()
{
    field_pool::for_each_block(
        [](void* block, int extent, std::size_t slice, void*) {
            if (extent < xnumber + 1 || extent > xnumber + 4) return;
            const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
            const auto start = reinterpret_cast<std::uintptr_t>(block);
            if (start % page != 0) return;
            const PlaneRange held = held_planes(extent);
            auto release = [&](long first, long last) {  // planes first ... last
                if (last < first) return;
                const std::uintptr_t from = (start + first * slice + page - 1) / page * page, to = (start + (last + 1) * slice) / page * page;
                if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
            };
            // One plane more below: the node line under the first held
            // cell, which the geometry of that cell reads (a moved surface
            // brings it from the neighbour).
            release(0, held.first - 2);
            release(held.last + 1, extent - 1);
        },
        nullptr);
    ranks().parts = true;
    ranks().first_whole = false;
}

}  // namespace

void start_on_own_planes()
{
    if (!on_ranks() || ranks().own_only) return;
    // Nothing of the cells is computed yet: there is nothing to give back.
    ranks().own_only = true;
    ranks().starting = true;
    ranks().parts = true;
    ranks().first_whole = false;
    ranks().kept_sampled = false;
}

bool starting_on_own_planes()
{
    return ranks().starting;
}

void end_start_on_own_planes()
{
    if (!ranks().starting) return;
    ranks().starting = false;
    ranks().kept_sampled = true;  // the start-up's memory is not that of iterations
    make_arrays_whole();
    ranks().own_only = false;
}

OwnPlanesOnly::OwnPlanesOnly(bool wanted, bool whole_at_end)
    : active_(wanted && on_ranks() && (!ranks().own_only || ranks().starting)), whole_at_end_(whole_at_end)
{
    if (!active_) return;
    // A start-up on the held planes goes on into the iterations; the node
    // coordinates and plan fields it kept whole are given back now.
    ranks().starting = false;
    ranks().own_only = true;
    ranks().kept_sampled = false;
    release_other_planes();
}

OwnPlanesOnly::~OwnPlanesOnly()
{
    if (!active_) return;
    if (whole_at_end_)
        make_arrays_whole();
    else
        gather_to_first_rank();
    ranks().own_only = false;
}

ArraysOnFirstRank::ArraysOnFirstRank()
{
    gather_to_first_rank();
}

ArraysOnFirstRank::~ArraysOnFirstRank()
{
    // The first rank gives the gathered planes back; the others drop the
    // mappings their writers' reads of the other planes left (pages of
    // zeros, which take no memory but count as resident).
    if (own_planes_only()) release_other_planes();
}

#ifdef ZEFRA_MPI

// MPI is started once a process, by the first session, and ended when the
// process exits: a test process runs many cases, each with its session.
RankSession::RankSession(int& argc, char**& argv)
{
    Ranks& r = ranks();
    if (r.started) return;
    int provided = 0, already = 0;
    MPI_Initialized(&already);
    if (!already) MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    r.started = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &r.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &r.count);
    MPI_Comm_dup(MPI_COMM_WORLD, &r.end);
    std::atexit([] {
        int finalized = 0;
        MPI_Finalized(&finalized);
        if (!finalized) MPI_Finalize();
    });
}

RankSession::~RankSession() = default;

namespace {

// Counts one meeting of `kind` from its construction to its end.
class Meeting {
public:
    Meeting(RankTraffic::Kind& kind, double bytes) : kind_(kind), start_(std::chrono::steady_clock::now())
    {
        ++kind_.calls;
        kind_.bytes += bytes;
    }
    ~Meeting() { kind_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    Meeting(const Meeting&) = delete;
    Meeting& operator=(const Meeting&) = delete;

private:
    RankTraffic::Kind& kind_;
    std::chrono::steady_clock::time_point start_;
};

// The planes rank r sends when the arrays are shared: its own, the first
// rank also those below, the last also those above.
PlaneRange shared_planes(int r, int extent)
{
    PlaneRange p = rank_planes(r);
    if (r == 0) p.first = 0;
    if (r == rank_count() - 1) p.last = extent - 1;
    return p;
}

template <class T>
void share(T* data, int extent, long plane, MPI_Datatype type)
{
    if (!on_ranks() || !data) return;
    const int n = rank_count();
    std::vector<int> counts(n), offsets(n);
    for (int r = 0; r < n; ++r) {
        const PlaneRange p = shared_planes(r, extent);
        counts[r] = static_cast<int>((p.last - p.first + 1) * plane);
        offsets[r] = static_cast<int>(p.first * plane);
    }
    int size = 0;
    MPI_Type_size(type, &size);
    const Meeting meeting(ranks().traffic.share, static_cast<double>(static_cast<long>(extent) * plane - counts[rank()]) * size);
    MPI_Allgatherv(MPI_IN_PLACE, 0, type, data, counts.data(), offsets.data(), type, MPI_COMM_WORLD);
}

}  // namespace

void share_planes(const Field3& a)
{
    if (a) share(a.data(), a.extent(0), static_cast<long>(a.extent(1)) * a.extent(2), MPI_DOUBLE);
}

void share_planes(const IField3& a)
{
    if (a) share(a.data(), a.extent(0), static_cast<long>(a.extent(1)) * a.extent(2), MPI_INT);
}

void share_planes(std::initializer_list<Field3> arrays)
{
    if (!on_ranks()) return;
    // One gathering per array, all started before any is waited for: the
    // ranks meet once for the whole step.
    const int n = rank_count();
    std::vector<std::vector<int>> counts, offsets;
    std::vector<MPI_Request> requests;
    double bytes = 0.0;
    counts.reserve(arrays.size());
    offsets.reserve(arrays.size());
    requests.reserve(arrays.size());
    for (const Field3& a : arrays) {
        if (!a) continue;
        const long plane = static_cast<long>(a.extent(1)) * a.extent(2);
        counts.emplace_back(n);
        offsets.emplace_back(n);
        for (int r = 0; r < n; ++r) {
            const PlaneRange p = shared_planes(r, a.extent(0));
            counts.back()[r] = static_cast<int>((p.last - p.first + 1) * plane);
            offsets.back()[r] = static_cast<int>(p.first * plane);
        }
        bytes += static_cast<double>(a.extent(0) * plane - counts.back()[rank()]) * sizeof(double);
        requests.emplace_back();
        MPI_Iallgatherv(MPI_IN_PLACE, 0, MPI_DOUBLE, a.data(), counts.back().data(), offsets.back().data(), MPI_DOUBLE, MPI_COMM_WORLD,
                        &requests.back());
    }
    const Meeting meeting(ranks().traffic.share, bytes);
    MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE);
}

void exchange_ghost_planes(const Field3& a, int depth)
{
    if (!on_ranks() || !a) return;
    const int r = rank(), n = rank_count();
    const PlaneRange own = own_planes();
    const int plane = a.extent(1) * a.extent(2), count = depth * plane;
    const int below = r > 0 ? r - 1 : MPI_PROC_NULL, above = r < n - 1 ? r + 1 : MPI_PROC_NULL;
    double* p = a.data();
    const Meeting meeting(ranks().traffic.ghost, static_cast<double>(count) * sizeof(double) * ((below != MPI_PROC_NULL) + (above != MPI_PROC_NULL)));
    // Both directions in one round (the sent and received planes do not
    // overlap): my last planes to the rank above and the planes below mine
    // from the rank below; my first planes to the rank below and the planes
    // above mine from the rank above.
    // (No neighbour, no planes: the first rank's buffer below its planes
    // would lie before the array when the depth reaches past plane 0.)
    MPI_Request requests[4];
    MPI_Irecv(below != MPI_PROC_NULL ? p + static_cast<long>(own.first - depth) * plane : p, count, MPI_DOUBLE, below, 1, MPI_COMM_WORLD, &requests[0]);
    MPI_Irecv(above != MPI_PROC_NULL ? p + static_cast<long>(own.last + 1) * plane : p, count, MPI_DOUBLE, above, 2, MPI_COMM_WORLD, &requests[1]);
    MPI_Isend(p + static_cast<long>(own.last - depth + 1) * plane, count, MPI_DOUBLE, above, 1, MPI_COMM_WORLD, &requests[2]);
    MPI_Isend(p + static_cast<long>(own.first) * plane, count, MPI_DOUBLE, below, 2, MPI_COMM_WORLD, &requests[3]);
    MPI_Waitall(4, requests, MPI_STATUSES_IGNORE);
}

void spread_planes(std::initializer_list<Field3> arrays)
{
    if (!on_ranks()) return;
    if (!own_planes_only()) {
        share_planes(arrays);
        return;
    }
    // The ghost planes of all arrays in one round.
    const int r = rank(), n = rank_count();
    const PlaneRange own = own_planes();
    const int below = r > 0 ? r - 1 : MPI_PROC_NULL, above = r < n - 1 ? r + 1 : MPI_PROC_NULL;
    std::vector<MPI_Request> requests;
    requests.reserve(4 * arrays.size());
    double bytes = 0.0;
    int tag = 0;
    for (const Field3& a : arrays) {
        if (!a) continue;
        const int plane = a.extent(1) * a.extent(2), count = HeldPlanes * plane;
        double* p = a.data();
        bytes += static_cast<double>(count) * sizeof(double) * ((below != MPI_PROC_NULL) + (above != MPI_PROC_NULL));
        requests.resize(requests.size() + 4);
        MPI_Request* q = requests.data() + requests.size() - 4;
        MPI_Irecv(p + static_cast<long>(own.first - HeldPlanes) * plane, count, MPI_DOUBLE, below, 2 * tag + 1, MPI_COMM_WORLD, &q[0]);
        MPI_Irecv(p + static_cast<long>(own.last + 1) * plane, count, MPI_DOUBLE, above, 2 * tag + 2, MPI_COMM_WORLD, &q[1]);
        MPI_Isend(p + static_cast<long>(own.last - HeldPlanes + 1) * plane, count, MPI_DOUBLE, above, 2 * tag + 1, MPI_COMM_WORLD, &q[2]);
        MPI_Isend(p + static_cast<long>(own.first) * plane, count, MPI_DOUBLE, below, 2 * tag + 2, MPI_COMM_WORLD, &q[3]);
        ++tag;
    }
    const Meeting meeting(ranks().traffic.ghost, bytes);
    MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE);
}

namespace {

// Every block whose first index runs over the planes: the owner's planes go
// to every rank (`to_first`: to the first rank only), the first rank's also
// those below, the last's those above.  Blocks of other indices hold the
// same on every rank, and stay so.  Counted in planes (one datatype a
// block), so that no count overflows on a large grid.
void gather_blocks(bool to_first)
{
    struct Gathering {
        bool to_first;
        std::vector<std::vector<int>> counts, offsets;
        std::vector<MPI_Datatype> planes;
        std::vector<MPI_Request> requests;
        double bytes = 0.0;
    } all{to_first, {}, {}, {}, {}, 0.0};
    field_pool::for_each_block(
        [](void* block, int extent, std::size_t slice, void* data) {
            Gathering& g = *static_cast<Gathering*>(data);
            if (extent < xnumber + 1 || extent > xnumber + 4 || slice > static_cast<std::size_t>(1) << 30) return;
            // The first rank writes the files, which read no work space.
            if (g.to_first && field_pool::is_work(block)) return;
            const int n = rank_count();
            g.counts.emplace_back(n);
            g.offsets.emplace_back(n);
            for (int r = 0; r < n; ++r) {
                const PlaneRange p = shared_planes(r, extent);
                g.counts.back()[r] = p.last - p.first + 1;
                g.offsets.back()[r] = p.first;
            }
            const int mine = g.counts.back()[rank()];
            if (!g.to_first || rank() == 0) g.bytes += static_cast<double>(extent - mine) * static_cast<double>(slice);
            g.planes.emplace_back();
            MPI_Type_contiguous(static_cast<int>(slice), MPI_BYTE, &g.planes.back());
            MPI_Type_commit(&g.planes.back());
            g.requests.emplace_back();
            if (!g.to_first)
                MPI_Iallgatherv(MPI_IN_PLACE, 0, g.planes.back(), block, g.counts.back().data(), g.offsets.back().data(), g.planes.back(),
                                MPI_COMM_WORLD, &g.requests.back());
            else if (rank() == 0)
                MPI_Igatherv(MPI_IN_PLACE, 0, g.planes.back(), block, g.counts.back().data(), g.offsets.back().data(), g.planes.back(), 0,
                             MPI_COMM_WORLD, &g.requests.back());
            else
                MPI_Igatherv(static_cast<char*>(block) + static_cast<std::size_t>(g.offsets.back()[rank()]) * slice, mine, g.planes.back(), nullptr,
                             nullptr, nullptr, g.planes.back(), 0, MPI_COMM_WORLD, &g.requests.back());
        },
        &all);
    const Meeting meeting(ranks().traffic.share, all.bytes);
    MPI_Waitall(static_cast<int>(all.requests.size()), all.requests.data(), MPI_STATUSES_IGNORE);
    for (MPI_Datatype& t : all.planes) MPI_Type_free(&t);
}

// What the ranks took while each kept its own planes alone, before they
// first gather the arrays.
void sample_kept_memory()
{
    if (!own_planes_only() || ranks().kept_sampled) return;
    RankTraffic& t = ranks().traffic;
    const field_pool::PoolBytes arrays = field_pool::pool_bytes();
    t.resident_megabytes = resident_megabytes();
    t.arrays_megabytes = arrays.resident / 1048576.0;
    t.arrays_total_megabytes = arrays.total / 1048576.0;
    ranks().kept_sampled = true;
}

}  // namespace

void gather_to_first_rank()
{
    if (!ranks().parts || ranks().first_whole) return;
    sample_kept_memory();
    gather_blocks(true);
    ranks().first_whole = true;
}

void make_arrays_whole()
{
    if (!ranks().parts) return;
    sample_kept_memory();
    gather_blocks(false);
    ranks().parts = false;
    ranks().first_whole = false;
}

double ordered_sum(double part)
{
    if (!on_ranks()) return part;
    std::vector<double> parts(rank_count());
    const Meeting meeting(ranks().traffic.sum, static_cast<double>(rank_count() - 1) * sizeof(double));
    MPI_Allgather(&part, 1, MPI_DOUBLE, parts.data(), 1, MPI_DOUBLE, MPI_COMM_WORLD);
    double sum = 0.0;
    for (double p : parts) sum += p;
    return sum;
}

void ordered_sums(std::vector<double>& v)
{
    if (!on_ranks() || v.empty()) return;
    const int n = rank_count(), count = static_cast<int>(v.size());
    std::vector<double> parts(static_cast<std::size_t>(n) * v.size());
    const Meeting meeting(ranks().traffic.sum, static_cast<double>(n - 1) * count * sizeof(double));
    MPI_Allgather(v.data(), count, MPI_DOUBLE, parts.data(), count, MPI_DOUBLE, MPI_COMM_WORLD);
    for (int m = 0; m < count; ++m) {
        double sum = 0.0;
        for (int r = 0; r < n; ++r) sum += parts[static_cast<std::size_t>(r) * v.size() + m];
        v[m] = sum;
    }
}

void share_plane_values(std::vector<double>& v)
{
    if (!on_ranks()) return;
    const int n = rank_count();
    std::vector<int> counts(n), offsets(n);
    for (int r = 0; r < n; ++r) {
        const PlaneRange p = rank_planes(r);
        counts[r] = p.last - p.first + 1;
        offsets[r] = p.first;
    }
    const Meeting meeting(ranks().traffic.sum, static_cast<double>(v.size() - counts[rank()]) * sizeof(double));
    MPI_Allgatherv(MPI_IN_PLACE, 0, MPI_DOUBLE, v.data(), counts.data(), offsets.data(), MPI_DOUBLE, MPI_COMM_WORLD);
}

void share_plane_values(std::initializer_list<std::vector<double>*> vectors)
{
    if (!on_ranks() || vectors.size() == 0) return;
    const int n = rank_count(), m = static_cast<int>(vectors.size());
    // Rank r sends entries first ... last of every vector, one after the other.
    std::vector<int> counts(n), offsets(n, 0);
    for (int r = 0; r < n; ++r) {
        const PlaneRange p = rank_planes(r);
        counts[r] = m * (p.last - p.first + 1);
        if (r > 0) offsets[r] = offsets[r - 1] + counts[r - 1];
    }
    const PlaneRange own = own_planes();
    std::vector<double> mine, all(static_cast<std::size_t>(offsets[n - 1]) + counts[n - 1]);
    for (const std::vector<double>* v : vectors) mine.insert(mine.end(), v->begin() + own.first, v->begin() + own.last + 1);
    const Meeting meeting(ranks().traffic.sum, static_cast<double>(all.size() - mine.size()) * sizeof(double));
    MPI_Allgatherv(mine.data(), counts[rank()], MPI_DOUBLE, all.data(), counts.data(), offsets.data(), MPI_DOUBLE, MPI_COMM_WORLD);
    for (int r = 0; r < n; ++r) {
        const PlaneRange p = rank_planes(r);
        const int width = p.last - p.first + 1;
        int v = 0;
        for (std::vector<double>* out : vectors) {
            std::copy(all.begin() + offsets[r] + v * width, all.begin() + offsets[r] + (v + 1) * width, out->begin() + p.first);
            ++v;
        }
    }
}

namespace {

// Broadcasts `bytes` from the first rank in pieces an int can count.
void broadcast_bytes(std::string& bytes)
{
    long size = static_cast<long>(bytes.size());
    MPI_Bcast(&size, 1, MPI_LONG, 0, MPI_COMM_WORLD);
    bytes.resize(static_cast<std::size_t>(size));
    constexpr long Piece = 1L << 30;
    for (long at = 0; at < size; at += Piece)
        MPI_Bcast(bytes.data() + at, static_cast<int>(std::min(Piece, size - at)), MPI_CHAR, 0, MPI_COMM_WORLD);
}

}  // namespace

std::FILE* open_input(const char* path, const char* mode, std::string& bytes)
{
    // Every rank reads the same input, whether or not the grid is split.
    if (rank_count() < 2) return std::fopen(path, mode);
    int found = 0;
    bytes.clear();
    if (rank() == 0) {
        if (std::FILE* fp = std::fopen(path, "rb")) {
            found = 1;
            char buffer[1 << 16];
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) bytes.append(buffer, got);
            std::fclose(fp);
        }
    }
    MPI_Bcast(&found, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (!found) return nullptr;
    broadcast_bytes(bytes);
    // An empty file: a stream that ends at once (a memory stream needs a
    // byte to stand on).
    if (bytes.empty()) return std::fopen("/dev/null", mode);
    return fmemopen(bytes.data(), bytes.size(), mode);
}

bool input_readable(const char* path)
{
    int found = 0;
    if (rank() == 0) {
        if (std::FILE* fp = std::fopen(path, "r")) {
            found = 1;
            std::fclose(fp);
        }
    }
    if (rank_count() > 1) MPI_Bcast(&found, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return found != 0;
}

std::vector<double> gathered(const std::vector<double>& mine)
{
    if (rank_count() < 2) return mine;
    const int n = rank_count();
    int count = static_cast<int>(mine.size());
    std::vector<int> counts(n), offsets(n, 0);
    const Meeting meeting(ranks().traffic.sum, static_cast<double>(n - 1) * sizeof(int));
    MPI_Allgather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
    for (int r = 1; r < n; ++r) offsets[r] = offsets[r - 1] + counts[r - 1];
    std::vector<double> all(static_cast<std::size_t>(offsets[n - 1]) + counts[n - 1]);
    MPI_Allgatherv(mine.data(), count, MPI_DOUBLE, all.data(), counts.data(), offsets.data(), MPI_DOUBLE, MPI_COMM_WORLD);
    return all;
}

bool any_rank_interrupted()
{
    if (rank_count() < 2) return interrupt_requested();
    int mine = InterruptSignal, largest = 0;
    {
        const Meeting meeting(ranks().traffic.sum, static_cast<double>(sizeof(int)));
        MPI_Allreduce(&mine, &largest, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    }
    if (largest != 0) InterruptSignal = largest;
    return largest != 0;
}

void first_rank_values(double* v, int count)
{
    if (!on_ranks() || count <= 0) return;
    const Meeting meeting(ranks().traffic.sum, rank() == 0 ? 0.0 : static_cast<double>(count) * sizeof(double));
    MPI_Bcast(v, count, MPI_DOUBLE, 0, MPI_COMM_WORLD);
}

bool any_rank(bool flag)
{
    // Every rank asks at the same point of the computation, whether or not
    // the grid is split.
    if (rank_count() < 2) return flag;
    int mine = flag ? 1 : 0, any = 0;
    const Meeting meeting(ranks().traffic.sum, static_cast<double>(sizeof(int)));
    MPI_Allreduce(&mine, &any, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return any != 0;
}

void ranks_meet()
{
    if (rank_count() > 1) MPI_Barrier(MPI_COMM_WORLD);
}

bool ranks_end_together(int& status)
{
    Ranks& r = ranks();
    if (r.count < 2 || !r.started) return true;
    // A non-blocking barrier on a communicator of its own: a rank still in a
    // collective of the computation is not mistaken for one at the end.
    MPI_Request request;
    MPI_Ibarrier(r.end, &request);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(EndWaitSeconds);
    int done = 0;
    while (true) {
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done) break;
        if (r.rank == 0 && std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Every rank came: they end with the status of the first, which wrote
    // the files (a write that failed there failed nowhere else).
    MPI_Bcast(&status, 1, MPI_INT, 0, r.end);
    return true;
}

void abort_all_ranks(int status)
{
    if (ranks().started) MPI_Abort(MPI_COMM_WORLD, status);
    std::exit(status);
}

#else

RankSession::RankSession(int&, char**&) {}
RankSession::~RankSession() = default;

void share_planes(const Field3&) {}
void share_planes(const IField3&) {}
void exchange_ghost_planes(const Field3&, int) {}

double ordered_sum(double part)
{
    return part;
}

void share_planes(std::initializer_list<Field3>) {}
void spread_planes(std::initializer_list<Field3>) {}
void make_arrays_whole() {}
void gather_to_first_rank() {}
void share_plane_values(std::initializer_list<std::vector<double>*>) {}
void ordered_sums(std::vector<double>&) {}
void share_plane_values(std::vector<double>&) {}
void first_rank_values(double*, int) {}

bool any_rank(bool flag)
{
    return flag;
}

void ranks_meet() {}

bool ranks_end_together(int&)
{
    return true;
}

bool any_rank_interrupted()
{
    return interrupt_requested();
}

std::vector<double> gathered(const std::vector<double>& mine)
{
    return mine;
}

std::FILE* open_input(const char* path, const char* mode, std::string&)
{
    return std::fopen(path, mode);
}

bool input_readable(const char* path)
{
    std::FILE* fp = std::fopen(path, "r");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

void abort_all_ranks(int status)
{
    std::exit(status);
}

#endif

}  // namespace zefra
