/*
 * Works out how many pixels a scan will have and holds such sizes against the limits on side and
 * total. An expected size that cannot be known passes the check, so it never blocks a scan.
 */
#include "acquire/ScanLimits.h"

#include <algorithm>
#include <cmath>

#include "imaging/LibraryMessages.h"
#include "imaging/operations/ParameterCheck.h"

using imaging::kMaxPicturePixels;
using imaging::operations::kLargestSide;

QString scanSizeRefusal(int64_t width, int64_t height) {
    const QString wayOut = QStringLiteral(" Choose a lower resolution or a smaller area.");
    if (width > kLargestSide || height > kLargestSide)
        return QStringLiteral("The scanned picture is wider or higher than %1 pixels.")
                   .arg(kLargestSide) +
               wayOut;
    // Sides from 0 up are at most 32767 here, so the product fits in 64 bits with ease.
    if (width * height > kMaxPicturePixels) return imaging::pictureTooLargeText() + wayOut;
    return QString();
}

int64_t mostScanLines(int64_t width) {
    // At 10000 pixels wide the total allows 20000 lines; at 1000 the side limit of 32767 is the
    // smaller.
    return width <= 0 ? kLargestSide : std::min(kLargestSide, kMaxPicturePixels / width);
}

QSize expectedScanSize(const ScannerOptions& options, const ScanSettings& settings) {
    const int resolution = settings.resolution;
    // QSize() is -1 x -1, which isEmpty() reports as empty and scanSizeRefusal() lets through.
    if (options.pageSize.isEmpty() || resolution <= 0) return QSize();
    constexpr double kMillimetresPerInch = 25.4;
    // Whole pixels, as the devices count them (200 mm at 50 dpi: 393); the
    // hair added keeps an exact count whole where a fraction rounds below it.
    const auto pixels = [resolution](double millimetres) {
        const double exact = std::max(0.0, millimetres) / kMillimetresPerInch * resolution;
        // Held to the int range while still a double, since converting a larger value would be
        // undefined.
        return int(std::min(std::floor(exact + 1e-6), double(INT32_MAX)));
    };
    const QRectF& a = settings.area;
    return QSize(pixels(a.width() * options.pageSize.width()),
                 pixels(a.height() * options.pageSize.height()));
}
