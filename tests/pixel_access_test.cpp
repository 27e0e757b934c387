#include <gtest/gtest.h>

#include <QPoint>
#include <optional>

#include "imaging/PixelAccess.h"

// Large enough to be searched on several threads: a single pixel anywhere counts.
TEST(PixelAccess, TransparencyIsFoundWhereverItIs) {
    const std::optional<QPoint> places[] = {std::nullopt, QPoint(0, 0), QPoint(1999, 1199),
                                            QPoint(1001, 613), QPoint(1998, 0)};
    for (const auto& place : places) {
        QImage picture(2000, 1200, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 20, 30, 255));
        if (place) picture.setPixel(*place, qRgba(10, 20, 30, 254));
        EXPECT_EQ(imaging::hasTransparency(picture), place.has_value())
            << (place ? place->x() : -1) << "," << (place ? place->y() : -1);
    }
}
