#include "imaging/LargeAllocations.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace imaging {

void keepLargeAllocationsForReuse() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Blocks up to 1 GB from the heap. Free heap is returned above 768 MB:
        // what one command on a 24-megapixel picture needs at its peak stays
        // ready for the next one.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 768 << 20);
#endif
    });
}

}  // namespace imaging
