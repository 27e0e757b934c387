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
        // Blocks up to 1 GB from the heap; free heap above 256 MB is returned.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    });
}

}  // namespace imaging
