// Counting the heap allocations of a stretch of the bench: every malloc, calloc, realloc and
// aligned allocation of the process (operator new comes through malloc) while counting is on.
#pragma once

#include <stdint.h>

namespace bench {

void StartAllocCount();
// The allocations since StartAllocCount, on any thread; counting stops.
uint64_t StopAllocCount();

}  // namespace bench
