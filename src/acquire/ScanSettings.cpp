/*
 * Builds and searches resolution lists, names the picture types, and reduces a scanned picture to
 * grey or to pure black and white.
 */
#include "acquire/ScanSettings.h"

#include <algorithm>
#include <cmath>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"

QString pictureTypeName(PictureType type) {
    switch (type) {
        case PictureType::Colour:
            return QStringLiteral("Colour picture");
        case PictureType::Greyscale:
            return QStringLiteral("Greyscale picture");
        case PictureType::BlackAndWhite:
            return QStringLiteral("Black and white picture");
    }
    return QString();
}

std::vector<int> resolutionsInRange(int minimum, int maximum, int step, int current) {
    std::vector<int> list;
    const auto onStep = [&](int value) {
        // Steps count from the minimum, not from zero: from 50 in steps of 50, 75 is left out and
        // 100 stays. A step of 0 or 1 skips the remainder, which also avoids dividing by zero.
        return value >= minimum && value <= maximum && (step <= 1 || (value - minimum) % step == 0);
    };
    for (int usual : {75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800})
        if (onStep(usual)) list.push_back(usual);
    if (onStep(current) && std::find(list.begin(), list.end(), current) == list.end())
        list.push_back(current);
    // A range of 5000 to 6000 holds no usual step and would give no choice, so its minimum stands
    // in. It is raised to at least 1 because a resolution of 0 means "as the device stands"; a
    // reversed range stays empty.
    if (list.empty() && minimum <= maximum) list.push_back(std::max(minimum, 1));
    // The current value was added at the end, so 240 would otherwise follow 4800.
    std::sort(list.begin(), list.end());
    return list;
}

int nearestResolution(const std::vector<int>& list, double wanted) {
    int nearest = 0;
    // The strict comparison keeps the earlier of two equally near entries: 150 in {100, 200} gives
    // 100.
    for (int value : list)
        if (nearest == 0 || std::abs(value - wanted) < std::abs(nearest - wanted)) nearest = value;
    return nearest;
}

QImage asPictureType(const QImage& scanned, PictureType type) {
    if (type == PictureType::Colour || scanned.isNull()) return scanned;
    QImage picture = imaging::newPicture(scanned.size());
    const QImage source = imaging::asArgb32(scanned);
    const uchar* in = source.constBits();
    // Taken once before the work is split, as bits() may detach the image; each band then writes
    // only its own rows.
    uchar* out = picture.bits();
    const qsizetype inStride = source.bytesPerLine(), outStride = picture.bytesPerLine();
    const int width = source.width();
    imaging::parallelFor(source.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(in + y * inStride);
            auto* to = reinterpret_cast<QRgb*>(out + y * outStride);
            for (int x = 0; x < width; ++x) {
                int grey = qGray(from[x]);
                // 127 becomes black and 128 white.
                if (type == PictureType::BlackAndWhite) grey = grey < 128 ? 0 : 255;
                to[x] = qRgb(grey, grey, grey);
            }
        }
    });
    return picture;
}
