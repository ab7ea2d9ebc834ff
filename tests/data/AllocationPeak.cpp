/*
 * Replaces the program's global operator new and delete with versions built on malloc that keep
 * two shared totals: the bytes held now and the highest value since the last restart. Building an
 * AllocationPeak restarts that high mark, so measurements must not overlap, and allocations by
 * other threads count too.
 */
#include "tests/data/AllocationPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_now{0};
std::atomic<std::size_t> g_peak{0};

void* counted(void* p) {
    if (!p) return p;
    // Usable size is counted, not the requested one, because release() has just the pointer and
    // must subtract the same amount.
    const std::size_t now = g_now.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // mark.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    g_now.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void* allocate(std::size_t n) {
    // malloc(0) may return null, which operator new must not do, so a request for 0 bytes takes 1.
    void* p = counted(std::malloc(n ? n : 1));
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t n, std::align_val_t a) {
    const auto align = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment: 100 bytes aligned to 64 take 128.
    void* p = counted(std::aligned_alloc(align, (n + align - 1) / align * align));
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return counted(std::malloc(n ? n : 1));
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return counted(std::malloc(n ? n : 1));
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

namespace loghaul::test {

std::size_t heapBytesNow() {
    return g_now.load();
}

AllocationPeak::AllocationPeak() : base_(g_now.load()) {
    g_peak.store(base_);
}

AllocationPeak::~AllocationPeak() = default;

std::size_t AllocationPeak::bytes() const {
    const std::size_t peak = g_peak.load();
    // A later AllocationPeak may have restarted the mark below this base; the unsigned difference
    // would then wrap to a huge number.
    return peak > base_ ? peak - base_ : 0;
}

}  // namespace loghaul::test
