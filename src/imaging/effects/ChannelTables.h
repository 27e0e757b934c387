#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::effects {

// Applies one 256-entry table per colour channel; alpha is kept.
QImage applyChannelTables(const QImage& picture, const uint8_t* red, const uint8_t* green,
                          const uint8_t* blue);

}  // namespace imaging::effects
