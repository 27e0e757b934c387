#include <gtest/gtest.h>

#include "imaging/MagickBridge.h"

namespace {
QImage ramp(bool withAlpha) {
    QImage p(256, 3, QImage::Format_ARGB32);
    for (int x = 0; x < 256; ++x) {
        p.setPixel(x, 0, qRgba(x, 255 - x, x / 2, withAlpha ? x : 255));
        p.setPixel(x, 1, qRgba(0, x, 255, 255));
        p.setPixel(x, 2, qRgba(255, 0, x, withAlpha ? 255 - x : 255));
    }
    return p;
}
}  // namespace

TEST(MagickBridge, RoundTripIsExactForEveryLevel) {
    for (bool alpha : {false, true}) {
        const QImage in = ramp(alpha);
        Magick::Image m = imaging::toMagick(in);
        EXPECT_EQ(m.matte(), alpha);
        EXPECT_EQ(m.columns(), 256u);
        const QImage out = imaging::fromMagick(m);
        ASSERT_EQ(out.size(), in.size());
        ASSERT_EQ(out.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(out.pixel(x, y), in.pixel(x, y)) << x << "," << y << " alpha " << alpha;
    }
}

TEST(MagickBridge, SamplesAreScaledToTheSixteenBitRange) {
    QImage in(1, 1, QImage::Format_ARGB32);
    in.setPixel(0, 0, qRgba(255, 128, 1, 255));
    Magick::Image m = imaging::toMagick(in);
    const Magick::ColorRGB c = m.pixelColor(0, 0);
    EXPECT_NEAR(c.red(), 1.0, 1e-9);
    EXPECT_NEAR(c.green(), 128 / 255.0, 1e-4);
    EXPECT_NEAR(c.blue(), 1 / 255.0, 1e-4);
}

TEST(MagickBridge, ImagesKeepEightBitDepthAndLargePicturesConvertExactly) {
    // Large enough to be split across threads and taken from the buffer pool.
    QImage in(1501, 900, QImage::Format_ARGB32);  // not a multiple of 4 wide
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            in.setPixel(x, y, qRgba(x % 256, y % 256, (x + y) % 256, (x * y) % 256));
    Magick::Image m = imaging::toMagick(in);
    EXPECT_EQ(m.depth(), 8u);
    EXPECT_TRUE(m.matte());
    EXPECT_EQ(imaging::fromMagick(m), in);
}

TEST(MagickBridge, GreyAndLumaColourSpacesReadAsGrey) {
    QImage grey(4, 2, QImage::Format_ARGB32);
    grey.fill(qRgb(90, 90, 90));
    for (const MagickLib::ColorspaceType space :
         {MagickLib::GRAYColorspace, MagickLib::Rec601LumaColorspace,
          MagickLib::Rec709LumaColorspace}) {
        Magick::Image m = imaging::toMagick(grey);
        m.modifyImage();
        m.image()->colorspace = space;  // as a luma-only file's reader leaves it
        const QImage out = imaging::fromMagick(m);
        ASSERT_EQ(out.size(), grey.size());
        EXPECT_EQ(out.pixel(3, 1), qRgb(90, 90, 90)) << int(space);
    }
}
