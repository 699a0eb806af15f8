// Subnormal floats are slow on most CPUs and mean nothing to a game: a value that decays towards
// zero should reach it. Every thread that simulates (the main loop, workers, the tests and the
// benchmarks) calls flushDenormals() once at its start: results below the smallest normal float
// become 0 (flush-to-zero) and subnormal inputs read as 0 (denormals-are-zero).
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace mt {

inline void flushDenormals() {
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(_mm_getcsr() | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#elif defined(__aarch64__)
    unsigned long fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr |= 1ul << 24;  // FZ: flush subnormal inputs and results to zero
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}

// True when this thread flushes subnormal results to zero.
inline bool denormalsFlushed() {
    volatile float tiny = 1e-30f;
    volatile float result = tiny * 1e-10f;  // 1e-40 is subnormal
    return result == 0.0f;
}

}  // namespace mt
