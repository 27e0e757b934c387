#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>

// Making the pictures our pixel code reads and writes.
namespace imaging {

// The picture as Format_ARGB32 (shared, not copied, when it already is).
// Throws std::bad_alloc when there is no memory for the converted copy.
QImage asArgb32(const QImage& picture);

// A new, uninitialised Format_ARGB32 picture of `size`, cheap to fill: large
// blocks are kept for reuse (below) and fresh memory is backed by huge pages,
// so that first writing a 24-megapixel picture costs a few dozen page faults
// instead of tens of thousands. Throws std::bad_alloc when it cannot be made,
// so no routine ever hands back a null picture.
QImage newPicture(QSize size);

// Asks the kernel to back the whole 2 MB pages of a fresh block with huge pages
// (one page fault per 2 MB on first touch). Only a hint; harmless if refused.
void adviseHugePages(void* data, size_t bytes);

// Pictures of 24 megapixels take 96 MB as our pictures and 192 MB inside
// GraphicsMagick. By default the C library maps each such block afresh and
// hands it back on release, so every command paid for first-touch page faults
// on hundreds of megabytes (often more than the operation itself). Once this
// has run, large blocks come from the heap and stay there for the next picture
// of the same size. Safe to call often; only the first call acts.
void keepLargeAllocationsForReuse();

}  // namespace imaging
