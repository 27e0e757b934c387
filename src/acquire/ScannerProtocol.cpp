#include "acquire/ScannerProtocol.h"

#include <sys/mman.h>

#include <QList>

namespace scanner_protocol {

namespace {

QByteArray text(const QString& value) {
    // Empty text still takes its field.
    return value.isEmpty() ? QByteArray("%") : value.toUtf8().toPercentEncoding();
}

QString fromText(const QByteArray& field) {
    return field == "%" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

QByteArray numbers(const std::vector<int>& list) {
    QByteArrayList parts;
    for (int value : list) parts << QByteArray::number(value);
    return parts.isEmpty() ? QByteArray("-") : parts.join(',');
}

std::optional<std::vector<int>> fromNumbers(const QByteArray& field) {
    std::vector<int> list;
    if (field == "-") return list;
    for (const QByteArray& part : field.split(',')) {
        bool ok = false;
        list.push_back(part.toInt(&ok));
        if (!ok) return std::nullopt;
    }
    return list;
}

std::optional<ScannerOptions> fromOptionsFields(const QByteArrayList& f) {
    if (f.size() != 5) return std::nullopt;
    const auto types = fromNumbers(f[1]);
    const auto resolutions = fromNumbers(f[2]);
    if (!types || !resolutions) return std::nullopt;
    ScannerOptions options;
    options.types.clear();
    for (int type : *types) {
        if (type < int(PictureType::Colour) || type > int(PictureType::BlackAndWhite))
            return std::nullopt;
        options.types.push_back(PictureType(type));
    }
    options.resolutions = *resolutions;
    options.defaultResolution = f[3].toInt();
    options.areaSelectable = f[4] == "1";
    return options;
}

}  // namespace

QStringList scanArguments(const QString& device, const ScanSettings& settings, int descriptor) {
    const QRectF& a = settings.area;
    QStringList arguments{QStringLiteral("scan"), device, QString::number(int(settings.type)),
                          QString::number(settings.resolution)};
    for (double edge : {a.left(), a.top(), a.right(), a.bottom()})
        arguments << QString::number(edge, 'g', 17);
    arguments << QString::number(settings.preview ? 1 : 0) << QString::number(descriptor);
    return arguments;
}

std::optional<ScanSettings> scanSettings(const QStringList& fields) {
    if (fields.size() != 7) return std::nullopt;
    bool ok[7] = {};
    ScanSettings settings;
    const int type = fields[0].toInt(&ok[0]);
    settings.resolution = fields[1].toInt(&ok[1]);
    double edges[4];
    for (int i = 0; i < 4; ++i) edges[i] = fields[2 + i].toDouble(&ok[2 + i]);
    settings.preview = fields[6].toInt(&ok[6]) != 0;
    for (bool fine : ok)
        if (!fine) return std::nullopt;
    if (type < int(PictureType::Colour) || type > int(PictureType::BlackAndWhite))
        return std::nullopt;
    settings.type = PictureType(type);
    settings.area = QRectF(QPointF(edges[0], edges[1]), QPointF(edges[2], edges[3]));
    return settings;
}

QByteArray deviceLine(const ScannerDevice& device) {
    return "D " + text(device.name) + ' ' + text(device.label);
}

QByteArray optionsLine(const ScannerOptions& options) {
    std::vector<int> types;
    for (PictureType type : options.types) types.push_back(int(type));
    return "O " + numbers(types) + ' ' + numbers(options.resolutions) + ' ' +
           QByteArray::number(options.defaultResolution) + ' ' +
           (options.areaSelectable ? "1" : "0");
}

QByteArray progressLine(int percent) {
    return "P " + QByteArray::number(percent);
}

QByteArray pictureLine(QSize size) {
    return "S " + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height());
}

QByteArray failureLine(const QString& message) {
    return "X " + text(message);
}

Answer readAnswer(const QByteArray& output) {
    Answer answer;
    for (const QByteArray& line : output.split('\n')) {
        const QByteArrayList f = line.split(' ');
        const QByteArray& kind = f[0];
        if (kind == "D" && f.size() == 3) {
            answer.devices.push_back({fromText(f[1]), fromText(f[2])});
        } else if (kind == "O") {
            answer.options = fromOptionsFields(f);
        } else if (kind == "S" && f.size() == 3) {
            answer.picture = QSize(f[1].toInt(), f[2].toInt());
        } else if (kind == "X" && f.size() == 2) {
            answer.failure = fromText(f[1]);
        } else if (line == kCancelledLine) {
            answer.cancelled = true;
        } else if (line == kEndLine) {
            answer.finished = true;
        }
    }
    return answer;
}

std::optional<int> lastProgress(const QByteArray& lines) {
    std::optional<int> percent;
    for (const QByteArray& line : lines.split('\n'))
        if (line.startsWith("P ")) {
            bool ok = false;
            const int value = line.mid(2).toInt(&ok);
            if (ok) percent = value;
        }
    return percent;
}

QImage mappedPicture(int descriptor, QSize size) {
    struct Mapping {
        void* data;
        size_t bytes;
    };
    const qsizetype stride = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(size.height());
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (data == MAP_FAILED) return QImage();
    return QImage(
        static_cast<uchar*>(data), size.width(), size.height(), stride, QImage::Format_ARGB32,
        [](void* info) {
            const auto* mapping = static_cast<Mapping*>(info);
            ::munmap(mapping->data, mapping->bytes);
            delete mapping;
        },
        new Mapping{data, bytes});
}

}  // namespace scanner_protocol
