#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>

// Making the pictures our pixel code reads and writes.
namespace imaging {

// The picture as Format_ARGB32 (shared, not copied, when it already is).
// Throws std::bad_alloc when there is no memory for the converted copy.
QImage asArgb32(const QImage& picture);

// A new, uninitialised Format_ARGB32 picture of `size`, cheap to fill: fresh
// memory is backed by huge pages, so that first writing a 24-megapixel picture
// costs a few dozen page faults instead of tens of thousands. Throws
// std::bad_alloc when it cannot be made, so no routine ever hands back a null
// picture.
QImage newPicture(QSize size);

// Has the kernel supply (and zero) the pages of a fresh picture on all cores
// at once, for a picture that one thread is about to fill, such as a decoder's:
// that thread would otherwise take every page fault itself, and on a virtual
// machine first-touch faults can cost more than the decoding. Pictures filled
// on all cores fault their pages in on all cores anyway and need not call it.
void faultInOnAllCores(QImage& picture);

// Asks the kernel to back the whole 2 MB pages of a fresh block with huge pages
// (one page fault per 2 MB on first touch). Only a hint; harmless if refused.
void adviseHugePages(void* data, size_t bytes);

// Large blocks (pictures, GraphicsMagick's pixels) get memory of their own from
// the kernel and give it back the moment they are released, and free heap is
// returned beyond a few megabytes: once a command is done, the program holds
// its pictures and little else. Safe to call often; only the first call acts.
void returnFreedMemory();

}  // namespace imaging
