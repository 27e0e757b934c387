#include "info/ExifTags.h"

#include "imaging/MagickBridge.h"

namespace info {

const QStringList& exifTagCatalogue() {
    static const QStringList names = {
         "GPSLatitudeRef", "GPSLatitude", "GPSLongitudeRef", "GPSLongitude", "GPSAltitudeRef",
         "GPSAltitude", "GPSTimeStamp", "GPSSatellites", "GPSStatus", "GPSMeasureMode", "GPSDOP",
         "GPSSpeedRef", "GPSSpeed", "GPSTrackRef", "GPSTrack", "GPSImgDirectionRef", "GPSImgDirection",
         "GPSMapDatum", "GPSDestLatitudeRef", "GPSDestLatitude", "GPSDestLongitudeRef",
         "GPSDestLongitude", "GPSDestBearingRef", "GPSDestBearing", "GPSDestDistanceRef",
         "GPSDestDistance", "GPSDateStamp", "ImageWidth", "ImageLength", "BitsPerSample",
         "Compression", "PhotometricInterpretation", "FillOrder", "DocumentName", "ImageDescription",
         "Make", "Model", "StripOffsets", "Orientation", "SamplesPerPixel", "RowsPerStrip",
         "StripByteCounts", "MinSampleValue", "MaxSampleValue", "XResolution", "YResolution",
         "PlanarConfiguration", "PageName", "XPosition", "YPosition", "FreeOffsets", "FreeByteCounts",
         "GrayResponseUnit", "GrayResponseCurve", "T4Options", "T6Options", "ResolutionUnit",
         "TransferFunction", "Software", "DateTime", "Artist", "HostComputer", "Predictor",
         "WhitePoint", "PrimaryChromaticities", "ColorMap", "HalfToneHints", "TileWidth", "TileLength",
         "TileOffsets", "TileByteCounts", "SubIFD", "InkSet", "InkNames", "NumberOfInks", "DotRange",
         "TargetPrinter", "ExtraSample", "SampleFormat", "SMinSampleValue", "SMaxSampleValue",
         "TransferRange", "ClipPath", "XClipPathUnits", "YClipPathUnits", "Indexed", "JPEGTables",
         "OPIProxy", "JPEGProc", "JPEGInterchangeFormat", "JPEGInterchangeFormatLength",
         "JPEGRestartInterval", "JPEGLosslessPredictors", "JPEGPointTransforms", "JPEGQTables",
         "JPEGDCTables", "JPEGACTables", "YCbCrCoefficients", "YCbCrSubSampling", "YCbCrPositioning",
         "ReferenceBlackWhite", "ExtensibleMetadataPlatform", "Gamma", "ICCProfileDescriptor",
         "SRGBRenderingIntent", "ImageTitle", "ResolutionXUnit", "ResolutionYUnit",
         "ResolutionXLengthUnit", "ResolutionYLengthUnit", "PrintFlags", "PrintFlagsVersion",
         "PrintFlagsCrop", "PrintFlagsBleedWidth", "PrintFlagsBleedWidthScale", "HalftoneLPI",
         "HalftoneLPIUnit", "HalftoneDegree", "HalftoneShape", "HalftoneMisc", "HalftoneScreen",
         "JPEGQuality", "GridSize", "ThumbnailFormat", "ThumbnailWidth", "ThumbnailHeight",
         "ThumbnailColorDepth", "ThumbnailPlanes", "ThumbnailRawBytes", "ThumbnailSize",
         "ThumbnailCompressedSize", "ColorTransferFunction", "ThumbnailData", "ThumbnailImageWidth",
         "ThumbnailImageHeight", "ThumbnailBitsPerSample", "ThumbnailCompression",
         "ThumbnailPhotometricInterp", "ThumbnailImageDescription", "ThumbnailEquipMake",
         "ThumbnailEquipModel", "ThumbnailStripOffsets", "ThumbnailOrientation",
         "ThumbnailSamplesPerPixel", "ThumbnailRowsPerStrip", "ThumbnailStripBytesCount",
         "ThumbnailResolutionX", "ThumbnailResolutionY", "ThumbnailPlanarConfig",
         "ThumbnailResolutionUnit", "ThumbnailTransferFunction", "ThumbnailSoftwareUsed",
         "ThumbnailDateTime", "ThumbnailArtist", "ThumbnailWhitePoint",
         "ThumbnailPrimaryChromaticities", "ThumbnailYCbCrCoefficients", "ThumbnailYCbCrSubsampling",
         "ThumbnailYCbCrPositioning", "ThumbnailRefBlackWhite", "ThumbnailCopyRight", "LuminanceTable",
         "ChrominanceTable", "FrameDelay", "LoopCount", "PixelUnit", "PixelPerUnitX", "PixelPerUnitY",
         "PaletteHistogram", "RelatedImageFileFormat", "ImageID", "Matteing", "DataType", "ImageDepth",
         "TileDepth", "CFARepeatPatternDim", "CFAPattern", "BatteryLevel", "Copyright", "ExposureTime",
         "FNumber", "IPTC/NAA", "IT8RasterPadding", "IT8ColorTable", "ImageResourceInformation",
         "ExifOffset", "InterColorProfile", "ExposureProgram", "SpectralSensitivity", "GPSInfo",
         "ISOSpeedRatings", "OECF", "ExifVersion", "DateTimeOriginal", "DateTimeDigitized",
         "ComponentsConfiguration", "CompressedBitsPerPixel", "ShutterSpeedValue", "ApertureValue",
         "BrightnessValue", "ExposureBiasValue", "MaxApertureValue", "SubjectDistance", "MeteringMode",
         "LightSource", "Flash", "FocalLength", "MakerNote", "UserComment", "SubSecTime",
         "SubSecTimeOriginal", "SubSecTimeDigitized", "FlashPixVersion", "ColorSpace",
         "ExifImageWidth", "ExifImageLength", "InteroperabilityOffset", "FlashEnergy",
         "SpatialFrequencyResponse", "Noise", "FocalPlaneXResolution", "FocalPlaneYResolution",
         "FocalPlaneResolutionUnit", "ImageNumber", "SecurityClassification", "ImageHistory",
         "SubjectLocation", "ExposureIndex", "TIFF_EPStandardID", "SensingMethod", "FileSource",
         "SceneType", "CFAPattern", "CustomRendered", "ExposureMode", "WhiteBalance",
         "DigitalZoomRatio", "FocalLengthIn35mmFilm", "SceneCaptureType", "GainControl", "Contrast",
         "Saturation", "Sharpness", "DeviceSettingDescription", "SubjectDistanceRange",
         "ImageUniqueID",
    };
    return names;
}

QString readableKind(const QByteArray& bytes) {
    auto startsWith = [&bytes](const char* magic, int size, int at = 0) {
        return bytes.size() >= at + size && bytes.mid(at, size) == QByteArray(magic, size);
    };
    if (startsWith("\xFF\xD8\xFF", 3)) return QStringLiteral("JPEG");
    if (startsWith("\x89PNG\r\n\x1A\n", 8)) return QStringLiteral("PNG");
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) return QStringLiteral("TIFF");
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) return QStringLiteral("WEBP");
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return QStringLiteral("GIF");
    if (startsWith("BM", 2)) return QStringLiteral("BMP");
    return {};
}

Magick::Image pingImage(const QByteArray& bytes, const QString& kind) {
    imaging::ensureMagickInitialised();
    Magick::Image image;
    image.quiet(true);  // warnings about odd markers are no failure
    image.magick(kind.toStdString());
    const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
    image.ping(blob);
    return image;
}

std::optional<QString> attributeValue(Magick::Image& image, const QString& key) {
    // Magick++'s own lookup answers "" both for an absent tag and for an empty
    // value; the library's lookup tells them apart.
    const QByteArray name = key.toUtf8();
    const MagickLib::ImageAttribute* attribute =
        MagickLib::GetImageAttribute(image.constImage(), name.constData());
    if (!attribute || !attribute->value) return std::nullopt;
    return QString::fromUtf8(attribute->value);
}

}  // namespace info
