/*
 * Backs the lines with one anonymous mapping, reserved whole in the constructor and unmapped in
 * the destructor, so a line's address never moves while pages come and go beneath it.
 */
#include "acquire/LineStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <vector>

#include "imaging/PictureMemory.h"

// At least one byte is reserved, since mmap refuses a length of zero.
LineStore::LineStore(size_t lineBytes, int64_t mostLines)
    : lineBytes_(lineBytes), reserved_(std::max<size_t>(1, lineBytes * size_t(mostLines))) {
    // Untouched pages cost nothing; none is counted against the system's
    // memory before it is written.
    void* space = ::mmap(nullptr, reserved_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<unsigned char*>(space);
    imaging::adviseHugePages(base_, reserved_);
}

LineStore::~LineStore() {
    ::munmap(base_, reserved_);
}

// Rounds the start up and the end down to whole pages, so lines outside the range that share a
// page keep their data. With 4096-byte pages and 1000-byte lines, [5, 20) covers bytes 5000 to
// 20000 and gives back 8192 to 16384.
void LineStore::release(int64_t first, int64_t end) {
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t from = (size_t(first) * lineBytes_ + page - 1) / page * page;
    const size_t to = std::min(reserved_, size_t(end) * lineBytes_) / page * page;
    if (to > from) ::madvise(base_ + from, to - from, MADV_DONTNEED);
}

size_t LineStore::residentBytes() const {
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // One byte per page, a partial last page included; mincore sets the low bit for a page in
    // memory.
    std::vector<unsigned char> inMemory((reserved_ + page - 1) / page);
    if (::mincore(base_, reserved_, inMemory.data()) != 0) return 0;
    return page * size_t(std::count_if(inMemory.begin(), inMemory.end(),
                                       [](unsigned char flags) { return flags & 1; }));
}
