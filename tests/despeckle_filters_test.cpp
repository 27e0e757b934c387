// The one-step filters in our own code (the median filters of Despeckle Large,
// Despeckle, Enhance, Emboss) against GraphicsMagick's own operation through
// the same bridge: every pixel equal, over noise, flat and smooth pictures,
// alpha, grey, odd sizes, pictures as thin as the window and larger than one
// tile, every radius; and the same refusal of pictures too small.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "imaging/LibraryMessages.h"
#include "imaging/MagickBridge.h"
#include "imaging/Progress.h"
#include "imaging/operations/Despeckle.h"
#include "imaging/operations/Emboss.h"
#include "imaging/operations/Enhance.h"
#include "imaging/operations/MedianFilter.h"
#include "support/PictureFixtures.h"

using fixtures::randomPicture;

namespace {

namespace ops = imaging::operations;

// Where two pictures first differ, for the failure message.
testing::AssertionResult samePixels(const QImage& ours, const QImage& expected) {
    if (ours.size() != expected.size())
        return testing::AssertionFailure()
               << "size " << ours.width() << "x" << ours.height() << " against " << expected.width()
               << "x" << expected.height();
    if (ours.format() != QImage::Format_ARGB32)
        return testing::AssertionFailure() << "format " << ours.format();
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != expected.pixel(x, y))
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": "
                       << QString::number(ours.pixel(x, y), 16).toStdString() << " against "
                       << QString::number(expected.pixel(x, y), 16).toStdString();
    return testing::AssertionSuccess();
}

// Levels in a narrow band around a bucket edge (15/16, 239/240 ...): the
// middle value is found in one bucket, then among its levels.
QImage aroundBucketEdges(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto level = [&](int edge) { return edge - 2 + int(random() % 4); };
            p.setPixel(x, y, qRgba(level(16), level(128), level(240), level(255 - 2) + 1));
        }
    return p;
}

std::vector<std::pair<const char*, QImage>> pictures() {
    return {
        {"noise", randomPicture(67, 41, false, 1)},
        {"noise with alpha", randomPicture(45, 71, true, 2)},
        {"smooth with a translucent ramp", fixtures::pattern(53, 37, true)},
        {"grey", fixtures::pattern(70, 66).convertToFormat(QImage::Format_Grayscale8)},
        {"flat", fixtures::filled(19, 13, qRgb(0, 255, 77))},
        {"flat translucent", fixtures::filled(12, 12, qRgba(200, 3, 9, 40))},
        {"around bucket edges", aroundBucketEdges(40, 31, 3)},
        {"just the window", randomPicture(11, 11, true, 4)},
        {"as narrow as the window", randomPicture(11, 97, true, 5)},
        {"as low as the window", randomPicture(301, 11, false, 6)},
        {"several tiles, odd edges", randomPicture(301, 139, true, 7)},
    };
}

// GraphicsMagick's references on one thread: its threads wait for each other
// far longer than they work when the machine is loaded (its despeckle runs 256
// short parallel loops a picture), and its pixels do not depend on how many
// threads it uses.
class OneMagickThread {
public:
    OneMagickThread()
        : threads_((imaging::ensureMagickInitialised(),
                    MagickLib::GetMagickResourceLimit(MagickLib::ThreadsResource))) {
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
    }
    ~OneMagickThread() { MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, threads_); }

private:
    MagickLib::magick_int64_t threads_;
};

TEST(MedianFilter, PixelsAreGraphicsMagicksForEveryRadius) {
    const OneMagickThread oneThread;
    for (const auto& [name, picture] : pictures())
        for (double radius : {2.0, 3.0, 4.0, 5.0, 0.5}) {
            const int side = 2 * int(std::ceil(radius)) + 1;
            if (picture.width() < side || picture.height() < side) continue;
            // GraphicsMagick's own median is slow: the largest picture at the
            // smallest and largest window only.
            if (picture.width() * picture.height() > 20000 && side != 5 && side != 11) continue;
            SCOPED_TRACE(testing::Message() << name << " radius " << radius);
            const QImage expected = imaging::withMagick(
                picture, [radius](Magick::Image& i) { i.medianFilter(radius); });
            EXPECT_TRUE(samePixels(ops::apply(picture, ops::MedianFilter{radius}), expected));
        }
}

TEST(Despeckle, PixelsAreGraphicsMagicks) {
    const OneMagickThread oneThread;
    auto all = pictures();
    all.insert(all.end(), {{"one pixel", randomPicture(1, 1, true, 12)},
                           {"one row", randomPicture(37, 1, false, 13)},
                           {"one column with alpha", randomPicture(1, 29, true, 14)},
                           {"two rows", randomPicture(23, 2, true, 15)},
                           {"several tiles both ways", fixtures::pattern(300, 290, true)},
                           {"several tiles of noise", randomPicture(290, 300, false, 25)}});
    for (const auto& [name, picture] : all) {
        SCOPED_TRACE(name);
        const QImage expected =
            imaging::withMagick(picture, [](Magick::Image& i) { i.despeckle(); });
        EXPECT_TRUE(samePixels(ops::apply(picture, ops::Despeckle{}), expected));
    }
}

// Checkerboards of two colours whose distance lies on enhance's limit or
// within a few parts in a hundred million of it, on either side: only
// GraphicsMagick's own arithmetic tells whether they are near (single
// precision gets all but the last two wrong).
QImage atTheNearnessLimit() {
    struct Pair {
        int redA, redB, greenStep, blueA, blueB;
    };
    const Pair pairs[] = {{17, 10, 20, 201, 181}, {22, 9, 12, 192, 165},  {30, 20, 10, 82, 55},
                          {37, 30, 19, 104, 84},  {45, 27, 20, 123, 112}, {66, 43, 10, 47, 28},
                          {49, 34, 19, 182, 165}, {35, 30, 20, 105, 86}};
    QImage p(24, 6 * int(std::size(pairs)), QImage::Format_ARGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Pair& pair = pairs[y / 6];
            p.setPixel(x, y,
                       (x + y) % 2 ? qRgb(pair.redA, 60 + pair.greenStep, pair.blueA)
                                   : qRgb(pair.redB, 60, pair.blueB));
        }
    return p;
}

TEST(Enhance, PixelsAreGraphicsMagicks) {
    auto all = pictures();
    all.insert(all.end(), {{"just large enough", randomPicture(5, 5, true, 16)},
                           {"several chunks of a row", randomPicture(1100, 7, true, 17)},
                           {"colours at the nearness limit", atTheNearnessLimit()}});
    for (const auto& [name, picture] : all) {
        SCOPED_TRACE(name);
        const QImage expected = imaging::withMagick(picture, [](Magick::Image& i) { i.enhance(); });
        EXPECT_TRUE(samePixels(ops::apply(picture, ops::Enhance{}), expected));
    }
}

TEST(Emboss, PixelsAreGraphicsMagicks) {
    auto all = pictures();
    all.push_back({"just the kernel", randomPicture(5, 5, true, 21)});
    for (const auto& [name, picture] : all) {
        SCOPED_TRACE(name);
        const QImage expected =
            imaging::withMagick(picture, [](Magick::Image& i) { i.emboss(0.0, 1.0); });
        EXPECT_TRUE(samePixels(ops::apply(picture, ops::Emboss{}), expected));
    }
}

// The steps an operation reports, in order.
class RecordedSteps : public imaging::Progress {
public:
    std::vector<std::pair<int, int>> steps;
    void beginStep(int step, int of) override { steps.emplace_back(step, of); }
};

TEST(DespeckleFilters, TheLongFiltersReportAStepForEachChannel) {
    using Steps = std::vector<std::pair<int, int>>;
    const Steps colour = {{1, 3}, {2, 3}, {3, 3}};
    const Steps withAlpha = {{1, 4}, {2, 4}, {3, 4}, {4, 4}};
    for (bool alpha : {false, true}) {
        const QImage picture = randomPicture(40, 30, alpha, 24);
        RecordedSteps median, despeckle;
        ops::apply(picture, ops::MedianFilter{3}, &median);
        ops::apply(picture, ops::Despeckle{}, &despeckle);
        EXPECT_EQ(median.steps, alpha ? withAlpha : colour);
        EXPECT_EQ(despeckle.steps, alpha ? withAlpha : colour);
    }
}

// What the user reads when an operation fails: a GraphicsMagick exception in
// the program's words, any other as it stands.
std::string failure(const std::function<void()>& work) {
    try {
        work();
    } catch (const Magick::Exception& e) {
        return imaging::userTextForMagickException(QString::fromLocal8Bit(e.what())).toStdString();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(DespeckleFilters, APictureTooSmallIsRefusedWithGraphicsMagicksMessage) {
    using Ours = std::function<QImage(const QImage&)>;
    using Theirs = std::function<void(Magick::Image&)>;
    const Ours median = [](const QImage& p) { return ops::apply(p, ops::MedianFilter{5}); };
    const Theirs medianTheirs = [](Magick::Image& i) { i.medianFilter(5); };
    const Ours enhance = [](const QImage& p) { return ops::apply(p, ops::Enhance{}); };
    const Theirs enhanceTheirs = [](Magick::Image& i) { i.enhance(); };
    const Ours emboss = [](const QImage& p) { return ops::apply(p, ops::Emboss{}); };
    const Theirs embossTheirs = [](Magick::Image& i) { i.emboss(0.0, 1.0); };
    const struct {
        const char* name;
        Ours ours;
        Theirs theirs;
        QImage picture;
    } cases[] = {
        {"median, one pixel", median, medianTheirs, randomPicture(1, 1, true, 8)},
        {"median, narrow", median, medianTheirs, randomPicture(10, 40, false, 9)},
        {"median, low", median, medianTheirs, randomPicture(40, 10, false, 10)},
        {"enhance, one pixel", enhance, enhanceTheirs, randomPicture(1, 1, true, 18)},
        {"enhance, narrow", enhance, enhanceTheirs, randomPicture(4, 30, false, 19)},
        {"enhance, low", enhance, enhanceTheirs, randomPicture(30, 4, false, 20)},
        {"emboss, one pixel", emboss, embossTheirs, randomPicture(1, 1, true, 22)},
        {"emboss, narrow", emboss, embossTheirs, randomPicture(4, 30, false, 23)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string theirs = failure([&] { imaging::withMagick(c.picture, c.theirs); });
        EXPECT_FALSE(theirs.empty());
        EXPECT_EQ(failure([&] { c.ours(c.picture); }), theirs);
    }
    EXPECT_THROW(ops::apply(randomPicture(20, 20, false, 11), ops::MedianFilter{6}),
                 std::invalid_argument);
}

}  // namespace
