#pragma once

#include <QImage>
#include <functional>

// Helpers shared by the effects: splitting a loop over rows across the cores
// (the caller waits for all of them) and making result pictures.
namespace imaging::effects {

// Runs work(begin, end) on slices of [0, count) that together cover it once, on
// several threads when the job is large enough, and returns when every slice
// is done. Slices may run in any order. An exception in a slice is passed on
// to the caller after all threads finished.
void parallelFor(int count, const std::function<void(int begin, int end)>& work,
                 int minimumPerSlice = 16);

// The picture as Format_ARGB32 (shared, not copied, when it already is).
QImage asArgb32(const QImage& picture);

// A new, uninitialised ARGB32 picture of `size`; throws std::bad_alloc when the
// memory is not there, so no effect ever hands back a null picture.
QImage newPicture(QSize size);

// Applies one 256-entry table per colour channel; alpha is kept.
QImage applyChannelTables(const QImage& picture, const uint8_t* red, const uint8_t* green,
                          const uint8_t* blue);

}  // namespace imaging::effects
