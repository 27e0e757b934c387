#pragma once

#include <QImage>

// Helpers shared by the effects: making result pictures.
namespace imaging::effects {

// The picture as Format_ARGB32 (shared, not copied, when it already is).
QImage asArgb32(const QImage& picture);

// A new, uninitialised ARGB32 picture of `size`; throws std::bad_alloc when the
// memory is not there, so no effect ever hands back a null picture.
QImage newPicture(QSize size);

// Applies one 256-entry table per colour channel; alpha is kept.
QImage applyChannelTables(const QImage& picture, const uint8_t* red, const uint8_t* green,
                          const uint8_t* blue);

}  // namespace imaging::effects
