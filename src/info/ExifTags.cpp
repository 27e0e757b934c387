/*
 * Turns the raw bytes of an image file into tag values fit for display. readableKind() picks a
 * format from the leading signature, and its non-empty answer is the format name that pingImage()
 * needs to read the header. The resulting image is then asked for one attribute at a time through
 * attributeValue(), with keys built from a prefix and a catalogue name. displayValue() finally
 * undoes the octal escapes and chooses between readable text and a byte count.
 */
#include "info/ExifTags.h"

#include "imaging/MagickBridge.h"

namespace info {

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// while the program runs. Rows follow this order, and a name that stands twice gives two rows when
// its tag is present.
const QStringList& exifTagCatalogue() {
    static const QStringList names = {
        "GPSLatitudeRef",
        "GPSLatitude",
        "GPSLongitudeRef",
        "GPSLongitude",
        "GPSAltitudeRef",
        "GPSAltitude",
        "GPSTimeStamp",
        "GPSSatellites",
        "GPSStatus",
        "GPSMeasureMode",
        "GPSDOP",
        "GPSSpeedRef",
        "GPSSpeed",
        "GPSTrackRef",
        "GPSTrack",
        "GPSImgDirectionRef",
        "GPSImgDirection",
        "GPSMapDatum",
        "GPSDestLatitudeRef",
        "GPSDestLatitude",
        "GPSDestLongitudeRef",
        "GPSDestLongitude",
        "GPSDestBearingRef",
        "GPSDestBearing",
        "GPSDestDistanceRef",
        "GPSDestDistance",
        "GPSDateStamp",
        "ImageWidth",
        "ImageLength",
        "BitsPerSample",
        "Compression",
        "PhotometricInterpretation",
        "FillOrder",
        "DocumentName",
        "ImageDescription",
        "Make",
        "Model",
        "StripOffsets",
        "Orientation",
        "SamplesPerPixel",
        "RowsPerStrip",
        "StripByteCounts",
        "MinSampleValue",
        "MaxSampleValue",
        "XResolution",
        "YResolution",
        "PlanarConfiguration",
        "PageName",
        "XPosition",
        "YPosition",
        "FreeOffsets",
        "FreeByteCounts",
        "GrayResponseUnit",
        "GrayResponseCurve",
        "T4Options",
        "T6Options",
        "ResolutionUnit",
        "TransferFunction",
        "Software",
        "DateTime",
        "Artist",
        "HostComputer",
        "Predictor",
        "WhitePoint",
        "PrimaryChromaticities",
        "ColorMap",
        "HalfToneHints",
        "TileWidth",
        "TileLength",
        "TileOffsets",
        "TileByteCounts",
        "SubIFD",
        "InkSet",
        "InkNames",
        "NumberOfInks",
        "DotRange",
        "TargetPrinter",
        "ExtraSample",
        "SampleFormat",
        "SMinSampleValue",
        "SMaxSampleValue",
        "TransferRange",
        "ClipPath",
        "XClipPathUnits",
        "YClipPathUnits",
        "Indexed",
        "JPEGTables",
        "OPIProxy",
        "JPEGProc",
        "JPEGInterchangeFormat",
        "JPEGInterchangeFormatLength",
        "JPEGRestartInterval",
        "JPEGLosslessPredictors",
        "JPEGPointTransforms",
        "JPEGQTables",
        "JPEGDCTables",
        "JPEGACTables",
        "YCbCrCoefficients",
        "YCbCrSubSampling",
        "YCbCrPositioning",
        "ReferenceBlackWhite",
        "ExtensibleMetadataPlatform",
        "Gamma",
        "ICCProfileDescriptor",
        "SRGBRenderingIntent",
        "ImageTitle",
        "ResolutionXUnit",
        "ResolutionYUnit",
        "ResolutionXLengthUnit",
        "ResolutionYLengthUnit",
        "PrintFlags",
        "PrintFlagsVersion",
        "PrintFlagsCrop",
        "PrintFlagsBleedWidth",
        "PrintFlagsBleedWidthScale",
        "HalftoneLPI",
        "HalftoneLPIUnit",
        "HalftoneDegree",
        "HalftoneShape",
        "HalftoneMisc",
        "HalftoneScreen",
        "JPEGQuality",
        "GridSize",
        "ThumbnailFormat",
        "ThumbnailWidth",
        "ThumbnailHeight",
        "ThumbnailColorDepth",
        "ThumbnailPlanes",
        "ThumbnailRawBytes",
        "ThumbnailSize",
        "ThumbnailCompressedSize",
        "ColorTransferFunction",
        "ThumbnailData",
        "ThumbnailImageWidth",
        "ThumbnailImageHeight",
        "ThumbnailBitsPerSample",
        "ThumbnailCompression",
        "ThumbnailPhotometricInterp",
        "ThumbnailImageDescription",
        "ThumbnailEquipMake",
        "ThumbnailEquipModel",
        "ThumbnailStripOffsets",
        "ThumbnailOrientation",
        "ThumbnailSamplesPerPixel",
        "ThumbnailRowsPerStrip",
        "ThumbnailStripBytesCount",
        "ThumbnailResolutionX",
        "ThumbnailResolutionY",
        "ThumbnailPlanarConfig",
        "ThumbnailResolutionUnit",
        "ThumbnailTransferFunction",
        "ThumbnailSoftwareUsed",
        "ThumbnailDateTime",
        "ThumbnailArtist",
        "ThumbnailWhitePoint",
        "ThumbnailPrimaryChromaticities",
        "ThumbnailYCbCrCoefficients",
        "ThumbnailYCbCrSubsampling",
        "ThumbnailYCbCrPositioning",
        "ThumbnailRefBlackWhite",
        "ThumbnailCopyRight",
        "LuminanceTable",
        "ChrominanceTable",
        "FrameDelay",
        "LoopCount",
        "PixelUnit",
        "PixelPerUnitX",
        "PixelPerUnitY",
        "PaletteHistogram",
        "RelatedImageFileFormat",
        "ImageID",
        "Matteing",
        "DataType",
        "ImageDepth",
        "TileDepth",
        "CFARepeatPatternDim",
        "CFAPattern",
        "BatteryLevel",
        "Copyright",
        "ExposureTime",
        "FNumber",
        "IPTC/NAA",
        "IT8RasterPadding",
        "IT8ColorTable",
        "ImageResourceInformation",
        "ExifOffset",
        "InterColorProfile",
        "ExposureProgram",
        "SpectralSensitivity",
        "GPSInfo",
        "ISOSpeedRatings",
        "OECF",
        "ExifVersion",
        "DateTimeOriginal",
        "DateTimeDigitized",
        "ComponentsConfiguration",
        "CompressedBitsPerPixel",
        "ShutterSpeedValue",
        "ApertureValue",
        "BrightnessValue",
        "ExposureBiasValue",
        "MaxApertureValue",
        "SubjectDistance",
        "MeteringMode",
        "LightSource",
        "Flash",
        "FocalLength",
        "MakerNote",
        "UserComment",
        "SubSecTime",
        "SubSecTimeOriginal",
        "SubSecTimeDigitized",
        "FlashPixVersion",
        "ColorSpace",
        "ExifImageWidth",
        "ExifImageLength",
        "InteroperabilityOffset",
        "FlashEnergy",
        "SpatialFrequencyResponse",
        "Noise",
        "FocalPlaneXResolution",
        "FocalPlaneYResolution",
        "FocalPlaneResolutionUnit",
        "ImageNumber",
        "SecurityClassification",
        "ImageHistory",
        "SubjectLocation",
        "ExposureIndex",
        "TIFF_EPStandardID",
        "SensingMethod",
        "FileSource",
        "SceneType",
        "CFAPattern",
        "CustomRendered",
        "ExposureMode",
        "WhiteBalance",
        "DigitalZoomRatio",
        "FocalLengthIn35mmFilm",
        "SceneCaptureType",
        "GainControl",
        "Contrast",
        "Saturation",
        "Sharpness",
        "DeviceSettingDescription",
        "SubjectDistanceRange",
        "ImageUniqueID",
    };
    return names;
}

// Only the content decides, never a file extension. The result is passed on to pingImage() as it
// stands, so these strings must stay names that GraphicsMagick knows.
QString readableKind(const QByteArray& bytes) {
    // Signatures may contain zero bytes, so their length is passed in rather than measured. Input
    // too short to hold the signature at that offset simply does not match, which covers an empty
    // file.
    auto startsWith = [&bytes](const char* magic, int size, int at = 0) {
        return bytes.size() >= at + size && bytes.mid(at, size) == QByteArray(magic, size);
    };
    if (startsWith("\xFF\xD8\xFF", 3)) return QStringLiteral("JPEG");
    if (startsWith("\x89PNG\r\n\x1A\n", 8)) return QStringLiteral("PNG");
    // The two byte orders of TIFF: "II" marks little-endian and "MM" big-endian, with the number
    // 42 ('*') stored in that order.
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) return QStringLiteral("TIFF");
    // RIFF is a container shared with other formats such as WAV. Bytes 4 to 7 hold a length that
    // varies, so the real type is checked at offset 8.
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) return QStringLiteral("WEBP");
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return QStringLiteral("GIF");
    if (startsWith("BM", 2)) return QStringLiteral("BMP");
    return {};
}

// Expects a kind that readableKind() returned; an empty one must be turned away by the caller
// first. The library is initialised here, before the first Magick++ object is made.
Magick::Image pingImage(const QByteArray& bytes, const QString& kind) {
    imaging::ensureMagickInitialised();
    Magick::Image image;
    image.quiet(true);  // warnings about odd markers are no failure
    // The format is named before the ping, so that the signature check above settles which reader
    // is used.
    image.magick(kind.toStdString());
    const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
    image.ping(blob);
    return image;
}

std::optional<QString> attributeValue(Magick::Image& image, const QString& key) {
    // Magick++'s own lookup answers "" both for an absent tag and for an empty
    // value; the library's lookup tells them apart.
    const QByteArray name = key.toUtf8();
    // constImage() gives read access without detaching a private copy of the image. The attribute
    // stays the property of that image, so its text is copied into a QString before returning.
    const MagickLib::ImageAttribute* attribute =
        MagickLib::GetImageAttribute(image.constImage(), name.constData());
    // A missing attribute and one without a value both count as absent, while an empty text is
    // returned as a present, empty value.
    if (!attribute || !attribute->value) return std::nullopt;
    return QString::fromUtf8(attribute->value);
}

namespace {

// Undoes GraphicsMagick's escapes: "\\ooo" (three octal digits) is one byte.
// Returns nothing when the value holds no escape.
std::optional<QByteArray> unescapeOctal(const QByteArray& text) {
    QByteArray bytes;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bounds check comes first, so a backslash among the last three characters is never
        // followed past the end of the text.
        const auto isOctal = [&](qsizetype k) {
            return k < text.size() && text[k] >= '0' && text[k] <= '7';
        };
        // All three digits are required. A backslash followed by anything else is ordinary text
        // and is copied unchanged.
        if (text[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            // Each digit supplies three bits: "\101" gives 64 + 0 + 1 = 65, the letter A.
            bytes.append(char(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) |
                              (text[i + 3] - '0')));
            // Moves to the last digit; the loop's own increment then steps past it.
            i += 3;
            escaped = true;
        } else {
            bytes.append(text[i]);
        }
    }
    // Tells the caller that the value was plain text from the start, so it can show the original
    // rather than guess at its content.
    if (!escaped) return std::nullopt;
    return bytes;
}

// The text of a UserComment-style value: after its 8-byte character-code header
// when it has one, without the zeros and blanks that pad it.
std::optional<QString> heldText(const QByteArray& bytes) {
    QString text;
    // Eight zero bytes stand for an undefined character code. That header is dropped as well and
    // the rest is tried as UTF-8, of which ASCII is a subset.
    if (bytes.startsWith(QByteArray("ASCII\0\0\0", 8)) || bytes.startsWith(QByteArray(8, '\0'))) {
        text = QString::fromUtf8(bytes.mid(8));
    } else if (bytes.startsWith(QByteArray("UNICODE\0", 8))) {
        const QByteArray body = bytes.mid(8);
        // The byte order follows the file's; zeros in odd places mean little-endian.
        int oddZeros = 0, evenZeros = 0;
        // Mostly Latin text has a zero in one half of each 16-bit unit, which betrays the order.
        // "Hi" stored as 48 00 69 00 counts two odd zeros and no even ones, so it is
        // little-endian. A tie, as in text without zeros, also goes to little-endian.
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            evenZeros += body[i] == '\0';
            oddZeros += body[i + 1] == '\0';
        }
        QString decoded;
        // Works in whole pairs, so a stray last byte is left out. The bytes 48 00 become 0x0048 in
        // little-endian order, and 00 48 gives the same unit in big-endian order.
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            const auto lo = uchar(body[i]), hi = uchar(body[i + 1]);
            decoded.append(
                QChar(oddZeros >= evenZeros ? ushort(lo | hi << 8) : ushort(hi | lo << 8)));
        }
        text = decoded;
    } else if (bytes.startsWith(QByteArray("JIS\0\0\0\0\0", 8))) {
        // JIS text is not decoded here; returning nothing makes displayValue() fall back to the
        // byte count.
        return std::nullopt;
    } else {
        // Without a known header the whole value is tried as UTF-8. Invalid sequences decode to
        // the replacement character, which the check below takes as a sign of binary data.
        text = QString::fromUtf8(bytes);
    }
    while (!text.isEmpty() && (text.back() == QChar(0) || text.back().isSpace())) text.chop(1);
    // One unprintable character rejects the whole value, including a zero left in the middle,
    // since only trailing padding has been removed. Line breaks and tabs count as spaces and pass.
    for (const QChar c : text)
        if ((!c.isPrint() && !c.isSpace()) || c == QChar::ReplacementCharacter) return std::nullopt;
    // A value made only of padding ends up as an empty text, not as nothing, so it is shown blank
    // instead of as a byte count.
    return text;
}

}  // namespace

// Three outcomes in order: no escape leaves the value untouched, trailing blanks included;
// readable content is shown as text; the remainder is only measured.
QString displayValue(const QString& libraryValue) {
    const std::optional<QByteArray> bytes = unescapeOctal(libraryValue.toUtf8());
    if (!bytes) return libraryValue;
    if (const std::optional<QString> text = heldText(*bytes)) return *text;
    // Counts decoded bytes, not the characters of the escaped form: "\000\001" is eight characters
    // long but shows as "(2 bytes)".
    return QStringLiteral("(%1 bytes)").arg(bytes->size());
}

}  // namespace info
