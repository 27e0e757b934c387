#include "barcodes/BarcodeScan.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <ostream>
#include <sstream>

namespace barcodes {

namespace {

ScanHit toHit(const ZXing::Result& result) {
    ScanHit hit;
    hit.format = int(result.format());
    hit.valid = result.isValid();
    hit.text = result.text();
    hit.error = result.error().msg();
    const ZXing::Position& corners = result.position();
    for (int i = 0; i < 4; ++i) {
        hit.corners[size_t(2 * i)] = corners[i].x;
        hit.corners[size_t(2 * i + 1)] = corners[i].y;
    }
    return hit;
}

// The picture for ZXing: the pixels themselves, wrapped without a copy, or an
// inverted luminance copy (1.4.0 has no inverting option of its own).
class ScanImage {
public:
    ScanImage(const PixelView& picture, bool invert) : picture_(picture) {
        if (!invert) return;
        inverted_.resize(size_t(picture.width) * size_t(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            const std::uint8_t* row = picture.data + size_t(y) * size_t(picture.rowBytes);
            std::uint8_t* lum = inverted_.data() + size_t(y) * size_t(picture.width);
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* px = row + 4 * x;
                lum[x] = std::uint8_t(255 - ((px[2] * 306 + px[1] * 601 + px[0] * 117) >> 10));
            }
        }
    }
    ZXing::ImageView view() const {
        if (!inverted_.empty())
            return {inverted_.data(), picture_.width, picture_.height, ZXing::ImageFormat::Lum};
        return {picture_.data, picture_.width, picture_.height, ZXing::ImageFormat::BGRX,
                picture_.rowBytes};
    }

private:
    PixelView picture_;
    std::vector<std::uint8_t> inverted_;
};

void writeHex(std::ostream& out, const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    if (bytes.empty()) {
        out << '-';
        return;
    }
    for (unsigned char c : bytes) out << digits[c >> 4] << digits[c & 15];
}

bool readHex(const std::string& hex, std::string& bytes) {
    bytes.clear();
    if (hex == "-") return true;
    if (hex.size() % 2 != 0) return false;
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(char(high * 16 + low));
    }
    return true;
}

}  // namespace

std::vector<ScanHit> scanAllFormats(const PixelView& picture, bool invert) {
    const ScanImage image(picture, invert);
    std::vector<ScanHit> hits;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(image.view()))
        hits.push_back(toHit(result));
    return hits;
}

void scanByFamily(const PixelView& picture, bool invert, const std::string& plan,
                  std::ostream& out) {
    const ScanImage image(picture, invert);
    for (int family = 0; family < kFormatFamilies && family < int(plan.size()); ++family) {
        const char how = plan[size_t(family)];
        if (how != 'M' && how != 'S') continue;
        out << "F " << family << '\n' << std::flush;
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat(1 << family));
        if (how == 'M') {
            for (const ZXing::Result& result : ZXing::ReadBarcodes(image.view(), hints))
                writeHit(out, toHit(result));
        } else {
            const ZXing::Result result = ZXing::ReadBarcode(image.view(), hints);
            if (result.isValid()) writeHit(out, toHit(result));
        }
        out << std::flush;
    }
}

void writeHit(std::ostream& out, const ScanHit& hit) {
    out << "R " << hit.format << ' ' << (hit.valid ? 1 : 0);
    for (int value : hit.corners) out << ' ' << value;
    out << ' ';
    writeHex(out, hit.text);
    out << ' ';
    writeHex(out, hit.error);
    out << '\n';
}

bool parseHit(const std::string& line, ScanHit& hit) {
    std::istringstream in(line);
    std::string tag, text, error;
    int valid = 0;
    if (!(in >> tag) || tag != "R" || !(in >> hit.format >> valid)) return false;
    for (int& value : hit.corners)
        if (!(in >> value)) return false;
    if (!(in >> text >> error)) return false;
    hit.valid = valid != 0;
    return readHex(text, hit.text) && readHex(error, hit.error);
}

}  // namespace barcodes
