#pragma once

#include <cstddef>
#include <cstdint>

// Lines of equal length kept while a frame of unknown length comes in: address
// space is set aside for the most lines it may have, and memory is taken only
// for the lines written, so a frame that says fewer lines than it sends, or
// none, costs what it sent and no more. Throws std::bad_alloc when the space
// cannot be set aside.
class LineStore {
public:
    LineStore(size_t lineBytes, int64_t mostLines);
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    unsigned char* line(int64_t index) { return base_ + size_t(index) * lineBytes_; }

    // Gives the memory of lines [first, end) back once they are no longer
    // needed (the whole pages within them; the others go with the store).
    void release(int64_t first, int64_t end);

    // The memory its lines take now, as the system counts it (pages in memory).
    size_t residentBytes() const;

private:
    unsigned char* base_ = nullptr;
    size_t lineBytes_;
    size_t reserved_;
};
