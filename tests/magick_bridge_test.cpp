#include <gtest/gtest.h>

#include <algorithm>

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

namespace {
// GraphicsMagick's own import of the same bytes: the packets it would make.
Magick::Image importedByMagick(const QImage& in, bool alpha) {
    Magick::Image m;
    m.read(unsigned(in.width()), unsigned(in.height()), alpha ? "BGRA" : "BGRP", Magick::CharPixel,
           in.constBits());
    return m;
}

bool samePackets(const Magick::Image& a, const Magick::Image& b) {
    const auto* pa = a.getConstPixels(0, 0, a.columns(), a.rows());
    const auto* pb = b.getConstPixels(0, 0, b.columns(), b.rows());
    return std::equal(pa, pa + size_t(a.columns()) * a.rows(), pb,
                      [](const Magick::PixelPacket& p, const Magick::PixelPacket& q) {
                          return p.red == q.red && p.green == q.green && p.blue == q.blue &&
                                 p.opacity == q.opacity;
                      });
}
}  // namespace

// Transparency is found during the conversion itself: wherever the one
// translucent pixel sits (in the vector part of a row, in a row's odd tail, in
// the last row of another thread's slice), the image gets its matte channel,
// and an opaque picture none, with GraphicsMagick's own packets either way.
TEST(MagickBridge, MatteChannelOnlyWhereAPixelIsNotOpaque) {
    const int w = 1503, h = 700;
    QImage opaque(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) opaque.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    {
        Magick::Image m = imaging::toMagick(opaque);
        EXPECT_FALSE(m.matte());
        EXPECT_TRUE(samePackets(m, importedByMagick(opaque, false)));
    }
    for (const QPoint at :
         {QPoint(0, 0), QPoint(w - 1, 10), QPoint(w - 2, h - 1), QPoint(700, 350)}) {
        for (const int a : {0, 254}) {
            QImage in = opaque.copy();
            in.setPixel(at, qRgba(10, 20, 30, a));
            Magick::Image m = imaging::toMagick(in);
            EXPECT_TRUE(m.matte()) << at.x() << "," << at.y() << " alpha " << a;
            EXPECT_TRUE(samePackets(m, importedByMagick(in, true))) << at.x() << "," << at.y();
            EXPECT_EQ(imaging::fromMagick(m), in);
        }
    }
}

// Every 16-bit sample comes back as the nearest 8-bit level, (q + 128) / 257,
// in the vector part of a row and in its odd tail alike.
TEST(MagickBridge, EverySixteenBitSampleRoundsToTheNearestLevel) {
    imaging::ensureMagickInitialised();
    const auto level = [](unsigned q) { return (q + 128u) / 257u; };
    for (const bool matte : {false, true}) {
        Magick::Image m(Magick::Geometry(257, 256), Magick::Color("black"));  // odd width
        m.matte(matte);
        m.modifyImage();
        Magick::PixelPacket* p = m.getPixels(0, 0, 257, 256);
        for (unsigned i = 0; i < 257u * 256u; ++i) {
            p[i].red = Magick::Quantum(i);
            p[i].green = Magick::Quantum(65535u - (i & 0xFFFF));
            p[i].blue = Magick::Quantum(i * 7u);
            p[i].opacity = Magick::Quantum(i * 13u);
        }
        m.syncPixels();
        const QImage out = imaging::fromMagick(m);
        for (unsigned i = 0; i < 257u * 256u; ++i) {
            const QRgb expected = qRgba(int(level(i & 0xFFFF)), int(level(65535u - (i & 0xFFFF))),
                                        int(level((i * 7u) & 0xFFFF)),
                                        matte ? 255 - int(level((i * 13u) & 0xFFFF)) : 255);
            ASSERT_EQ(out.pixel(int(i % 257), int(i / 257)), expected) << i << " matte " << matte;
        }
    }
}
