/*
 * Builds the credit lines for display. Qt, libavif and Zint are asked for their versions at run
 * time, while GraphicsMagick and ZXing-C++ contribute the versions of the headers compiled in.
 */
#include "info/LibraryCredits.h"

#include <ZXing/ZXVersion.h>
#include <avif/avif.h>
#include <magick/api.h>
#include <zint.h>

#include <QtGlobal>

namespace {

QString zintVersion() {
    const int v = ZBarcode_Version();  // major * 10000 + minor * 100 + release
    // For example, 21200 splits into 2, 212 % 100 = 12 and 0, giving "2.12.0".
    return QStringLiteral("%1.%2.%3").arg(v / 10000).arg(v / 100 % 100).arg(v % 100);
}

}  // namespace

QStringList libraryCredits() {
    return {
        QStringLiteral("Qt %1 - windows, pictures, printing and PDF")
            .arg(QString::fromLatin1(qVersion())),
        QStringLiteral("GraphicsMagick %1 - image files and image operations")
            .arg(QStringLiteral(MagickLibVersionText)),
        QStringLiteral("libavif %1 - AVIF pictures").arg(QString::fromLatin1(avifVersion())),
        QStringLiteral("Zint %1 - barcode generation").arg(zintVersion()),
        QStringLiteral("ZXing-C++ %1.%2.%3 - barcode reading")
            .arg(ZXING_VERSION_MAJOR)
            .arg(ZXING_VERSION_MINOR)
            .arg(ZXING_VERSION_PATCH),
        QStringLiteral("SANE - scanners"),
    };
}
