/*
 * Replaces the global operator new and delete so that allocations through them bump one
 * process-wide counter before the C heap serves them. The array forms forward to the single-object
 * ones and so count once. Frees leave the counter alone, so a caller measures a stretch of code by
 * subtracting two readings.
 */
#include "bench/alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gAllocations{0};
std::atomic<bool> gTrace{false};

void count() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // The stack is written with tracing off, so that what backtrace itself allocates is not.
    if (gTrace.exchange(false, std::memory_order_relaxed)) {
        void* frames[32];
        const int n = backtrace(frames, 32);
        // Writes straight to the descriptor, where backtrace_symbols would malloc its result.
        backtrace_symbols_fd(frames, n, 2);
        (void)!write(2, "--\n", 3);
        gTrace.store(true, std::memory_order_relaxed);
    }
}
}  // namespace

namespace mt::bench {
std::size_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
void traceAllocations(bool on) { gTrace.store(on, std::memory_order_relaxed); }
}  // namespace mt::bench

void* operator new(std::size_t n) {
    count();
    // malloc(0) may return null, which would pass for exhausted memory here, so zero bytes become
    // one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    count();
    std::size_t al = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 give 163 / 64 * 64 =
    // 128.
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// free takes blocks from malloc and aligned_alloc alike, so the aligned deletes need no path of
// their own.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
