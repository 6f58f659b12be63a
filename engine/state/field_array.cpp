// The field-array pool: owner of every zero-filled block handed out to a field
// array.  Blocks live for the whole run; release_all() exists for the state
// reset that lets each test start from a clean process state.
#include "engine/state/field_array.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zefra::field_pool {

namespace {

struct Entry {
    void* block;
    std::size_t bytes;
    int first_extent;
    void* view;
    void (*clear)(void*);
    bool work = false;  // recomputed before every use: no file reads it
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

}  // namespace

// On MPI ranks large blocks are mapped from the system directly: their
// pages stay untouched (and take no memory) until written, whatever the
// allocator did with freed memory before, and a rank that writes only its
// own planes gives the others' back (ranks.h).  Without MPI every block
// comes from the allocator, whose checks (the sanitizer builds) then cover
// the field arrays.
#ifdef ZEFRA_MPI
constexpr std::size_t MappedBytes = 16 * 1024;
#else
constexpr std::size_t MappedBytes = static_cast<std::size_t>(-1);
#endif

void* reserve(std::size_t count, std::size_t bytes_each, int first_extent, void* view, void (*clear)(void*))
{
    const std::size_t bytes = count * bytes_each;
    void* block = nullptr;
    if (bytes >= MappedBytes) {
        block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return nullptr;
    } else {
        block = std::calloc(count, bytes_each);
        if (!block) return nullptr;
    }
    entries().push_back({block, bytes, first_extent, view, clear});
    return block;
}

void mark_work(const void* block)
{
    for (Entry& e : entries())
        if (e.block == block) e.work = true;
}

bool is_work(const void* block)
{
    for (const Entry& e : entries())
        if (e.block == block) return e.work;
    return false;
}

PoolBytes pool_bytes()
{
    PoolBytes b;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages;
    for (const Entry& e : entries()) {
        b.total += static_cast<double>(e.bytes);
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(e.block) / page * page;
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(e.block) + e.bytes + page - 1) / page * page;
        pages.assign((to - from) / page, 0);
        if (mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0) {
            b.resident += static_cast<double>(e.bytes);
            continue;
        }
        long held = 0;
        for (unsigned char p : pages) held += p & 1;
        b.resident += std::min(static_cast<double>(e.bytes), static_cast<double>(held) * static_cast<double>(page));
    }
    return b;
}

void for_each_block(void (*body)(void* block, int first_extent, std::size_t slice_bytes, void* data), void* data)
{
    for (const Entry& e : entries())
        if (e.first_extent > 0) body(e.block, e.first_extent, e.bytes / static_cast<std::size_t>(e.first_extent), data);
}

void release_all()
{
    for (const Entry& e : entries()) {
        e.clear(e.view);
        if (e.bytes >= MappedBytes)
            munmap(e.block, e.bytes);
        else
            std::free(e.block);
    }
    entries().clear();
}

}  // namespace zefra::field_pool
