#pragma once
// Memory the program has freed but the allocator still holds.
namespace platform::memory {

// Hands the allocator's free memory back to the system: the free tops of
// its heaps and the free pages inside them, in every thread's heap. Costs
// a walk over the heaps (milliseconds); for moments when much was let go.
// Says whether anything went back.
bool returnFreeMemory();

// Sets the allocator's fixed thresholds, once at start before any thread:
// large blocks are taken straight from the system and given back when
// freed, and the heaps' free tops over a quarter of a megabyte go back.
// Nothing where the allocator is not the C library's own.
void useFixedAllocatorThresholds();

} // namespace platform::memory
