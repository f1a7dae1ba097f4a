#include "platform/foundation/FreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::memory {

bool returnFreeMemory()
{
#if defined(__GLIBC__)
    // The allocator gives back on its own only the free top of the main
    // heap; a heap of another thread, or free pages between blocks in use,
    // stay with the process until asked for.
    return ::malloc_trim(0) != 0;
#else
    return false;
#endif
}

void useFixedAllocatorThresholds()
{
#if defined(__GLIBC__)
    // By default the allocator raises its threshold for taking a block
    // straight from the system to the largest block freed so far, so that
    // decoded pictures, video frames and transfer buffers of a few megabytes
    // all come from its heaps later, and a heap keeps what was freed in it:
    // a client used for a while held hundreds of megabytes it no longer
    // used. Fixed thresholds keep large blocks out of the heaps, and the
    // heaps' free tops are given back. The threshold is the allocator's own
    // starting one; nothing large is taken and given back on every repaint
    // (the window paints into a picture it keeps; web pages compose in
    // windows of their own).
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024);
#endif
}

} // namespace platform::memory
