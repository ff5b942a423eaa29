// Asking the processor to fetch memory that a step will read a little later.
#pragma once

namespace pvx {

// Starts fetching the cache line that holds `p`; never faults, whatever `p` is. A function
// whose only effect is such a hint would otherwise count for the optimiser as having no effect
// at all, and calls to it would be dropped; the empty volatile statement keeps them.
inline void FetchAhead(const void* p) {
  __builtin_prefetch(p);
  asm volatile("" : : "r"(p));
}

}  // namespace pvx
