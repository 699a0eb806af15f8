// Counts heap allocations in a benchmark binary (alloc_counter.cpp replaces the global allocator).
#pragma once

#include <cstddef>

namespace mt::bench {
std::size_t allocationCount();
// While on, every counted allocation also writes its call stack to standard error (addresses to
// resolve with addr2line), to find what allocates in a frame that should not.
void traceAllocations(bool on);
}  // namespace mt::bench
