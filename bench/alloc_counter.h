// Counts heap allocations in a benchmark binary (alloc_counter.cpp replaces the global allocator).
#pragma once

#include <cstddef>

namespace mt::bench {
std::size_t allocationCount();
}  // namespace mt::bench
