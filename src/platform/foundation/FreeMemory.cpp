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

} // namespace platform::memory
