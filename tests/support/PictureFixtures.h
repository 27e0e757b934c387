#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <random>

// Small pictures and files the picture-file tests make for themselves.
namespace fixtures {

// A w x h picture of one colour.
inline QImage filled(int w, int h, QRgb colour) {
    QImage p(w, h, QImage::Format_ARGB32);
    p.fill(colour);
    return p;
}

// A w x h picture with a different colour in every pixel of its corners, opaque
// unless `alpha` asks for a transparency ramp.
inline QImage pattern(int w, int h, bool alpha = false) {
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y,
                       qRgba((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255,
                             alpha ? (x * 255 / std::max(1, w - 1)) : 255));
    return p;
}

// A w x h picture of random pixels from `seed`, opaque unless `alpha` asks
// for random alpha too.
inline QImage randomPicture(int w, int h, bool alpha, unsigned seed) {
    std::mt19937 random(seed);
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = random();
            p.setPixel(x, y, alpha ? v : (v | 0xFF000000u));
        }
    return p;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace fixtures
