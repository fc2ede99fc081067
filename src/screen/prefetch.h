#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace zovan::screen {

// Asks for the cache line holding `address` to be brought into L2 but not L1 (prefetcht2 on
// x86), for data needed a while later: rows ahead fit in L2 beside the rows in use. A hint only.
// Always inlined: GCC takes a function that only prefetches for one without effects, and drops
// the calls to it.
#if defined(_MSC_VER) && !defined(__clang__)
__forceinline void prefetch_to_l2(const void* address) {
#if defined(_M_X64) || defined(_M_IX86)
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T2);
#else
  (void)address;
#endif
}
#else
inline __attribute__((always_inline)) void prefetch_to_l2(const void* address) {
  __builtin_prefetch(address, /*rw=*/0, /*locality=*/1);
}
#endif

}  // namespace zovan::screen
