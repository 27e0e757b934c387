#include "barcodes/SearchAreas.h"

#include <algorithm>
#include <cmath>

namespace barcodes {

namespace {

// Marks are looked for in cells of this many pixels a side; a cell is marked
// when its darkest and lightest pixels differ by at least kContrast, and marks
// at most kGapCells cells apart belong to one group (a code's modules, its text).
constexpr int kCell = 8;
constexpr int kContrast = 64;
constexpr int kGapCells = 2;
constexpr int kSmallestCode = 24;  // pixels: no code is read from less

struct Box {
    int left, top, right, bottom;
};

Box boxOf(const std::array<int, 8>& corners) {
    Box box{corners[0], corners[1], corners[0], corners[1]};
    for (size_t i = 2; i < corners.size(); i += 2) {
        box.left = std::min(box.left, corners[i]);
        box.right = std::max(box.right, corners[i]);
        box.top = std::min(box.top, corners[i + 1]);
        box.bottom = std::max(box.bottom, corners[i + 1]);
    }
    return box;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// The ground beside a code: the middle value along its enlarged outline.
std::uint8_t groundAlong(const GreyPicture& picture, const std::array<int, 8>& corners) {
    std::vector<std::uint8_t> samples;
    for (size_t i = 0; i < 4; ++i) {
        const int x0 = corners[2 * i], y0 = corners[2 * i + 1];
        const int x1 = corners[(2 * i + 2) % 8], y1 = corners[(2 * i + 3) % 8];
        const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
        for (int s = 0; s < steps; ++s) {
            const int x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
                samples.push_back(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
        }
    }
    if (samples.empty()) return 255;
    auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

struct Point {
    double x, y;
};

Point corner(const std::array<int, 8>& corners, size_t i) {
    return {double(corners[2 * i]), double(corners[2 * i + 1])};
}
Point between(Point a, Point b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}
double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The dark and light of the picture along a line, shifted sideways by `offset`
// (false when the shifted line leaves the picture).
bool inkAlong(const GreyPicture& picture, Point from, Point to, double offset,
              std::vector<std::uint8_t>& values) {
    const double length = distance(from, to);
    const Point along{(to.x - from.x) / length, (to.y - from.y) / length};
    const Point across{-along.y, along.x};
    for (size_t i = 0; i < values.size(); ++i) {
        const int x = int(std::lround(from.x + double(i) * along.x + offset * across.x));
        const int y = int(std::lround(from.y + double(i) * along.y + offset * across.y));
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
        values[i] = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
    }
    return true;
}

}  // namespace

std::array<int, 8> wholeOutline(const GreyPicture& picture, const std::array<int, 8>& corners) {
    const Point c0 = corner(corners, 0), c1 = corner(corners, 1), c2 = corner(corners, 2),
                c3 = corner(corners, 3);
    const bool alongFirstSide = distance(c0, c1) >= distance(c1, c2);
    const Point from = alongFirstSide ? between(c0, c3) : between(c0, c1);
    const Point to = alongFirstSide ? between(c1, c2) : between(c3, c2);
    const double length = distance(from, to);
    const double thickness = alongFirstSide ? distance(c1, c2) : distance(c0, c1);
    constexpr double kThin = 8;  // a line at most this many times shorter than its length
    if (length < 2 * kSmallestCode || thickness * kThin > length) return corners;

    std::vector<std::uint8_t> line(static_cast<size_t>(length));
    if (!inkAlong(picture, from, to, 0, line)) return corners;
    const auto [darkest, lightest] = std::minmax_element(line.begin(), line.end());
    const int middle = (*darkest + *lightest) / 2;
    std::vector<std::uint8_t> shifted(line.size());
    auto matches = [&](double offset) {
        if (!inkAlong(picture, from, to, offset, shifted)) return false;
        size_t differing = 0;
        for (size_t i = 0; i < line.size(); ++i)
            differing += (line[i] < middle) != (shifted[i] < middle);
        return differing * 10 <= line.size();
    };
    double reach[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const double step = side == 0 ? -1 : 1;
        while (std::abs(reach[side]) < length && matches(reach[side] + step)) reach[side] += step;
    }
    const Point across{-(to.y - from.y) / length, (to.x - from.x) / length};
    std::array<int, 8> whole{};
    const Point ends[4] = {from, to, to, from};
    for (size_t i = 0; i < 4; ++i) {
        const double offset = reach[i < 2 ? 0 : 1];
        whole[2 * i] = int(std::lround(ends[i].x + offset * across.x));
        whole[2 * i + 1] = int(std::lround(ends[i].y + offset * across.y));
    }
    return whole;
}

SearchArea outlineBox(const std::array<int, 8>& corners) {
    const Box box = boxOf(corners);
    return {box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1};
}

GreyPicture greyPicture(const PixelView& picture, bool invert) {
    GreyPicture grey;
    grey.width = picture.width;
    grey.height = picture.height;
    grey.pixels.resize(size_t(picture.width) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.data + size_t(y) * size_t(picture.rowBytes);
        std::uint8_t* out = grey.pixels.data() + size_t(y) * size_t(picture.width);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* px = row + 4 * x;
            const auto lum = std::uint8_t((px[2] * 306 + px[1] * 601 + px[0] * 117 + 0x200) >> 10);
            out[x] = invert ? std::uint8_t(255 - lum) : lum;
        }
    }
    return grey;
}

void paintOut(GreyPicture& picture, const std::array<int, 8>& corners) {
    const Box box = boxOf(corners);
    const int grow = 3 + std::max(box.right - box.left, box.bottom - box.top) / 20;
    const int middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
    std::array<int, 8> grown = corners;
    for (size_t i = 0; i < grown.size(); i += 2) {
        grown[i] += sign(grown[i] - middleX) * grow;
        grown[i + 1] += sign(grown[i + 1] - middleY) * grow;
    }
    const std::uint8_t ground = groundAlong(picture, grown);
    // Row by row, from the leftmost to the rightmost crossing of the outline.
    const Box area = boxOf(grown);
    for (int y = std::max(area.top, 0); y <= std::min(area.bottom, picture.height - 1); ++y) {
        double from = area.right + 1.0, to = area.left - 1.0;
        for (size_t i = 0; i < 4; ++i) {
            const double x0 = grown[2 * i], y0 = grown[2 * i + 1];
            const double x1 = grown[(2 * i + 2) % 8], y1 = grown[(2 * i + 3) % 8];
            if ((y < std::min(y0, y1)) || (y > std::max(y0, y1))) continue;
            const double x = y1 == y0 ? std::min(x0, x1) : x0 + (x1 - x0) * (y - y0) / (y1 - y0);
            const double other = y1 == y0 ? std::max(x0, x1) : x;
            from = std::min(from, x);
            to = std::max(to, other);
        }
        const int first = std::max(int(std::floor(from)), 0);
        const int last = std::min(int(std::ceil(to)), picture.width - 1);
        if (first > last) continue;
        std::uint8_t* row = picture.pixels.data() + size_t(y) * size_t(picture.width);
        std::fill(row + first, row + last + 1, ground);
    }
}

std::vector<SearchArea> markedAreas(const GreyPicture& picture) {
    const int columns = (picture.width + kCell - 1) / kCell;
    const int rows = (picture.height + kCell - 1) / kCell;
    std::vector<std::uint8_t> darkest(size_t(columns) * size_t(rows), 255);
    std::vector<std::uint8_t> lightest(darkest.size(), 0);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.pixels.data() + size_t(y) * size_t(picture.width);
        const size_t cellRow = size_t(y / kCell) * size_t(columns);
        for (int column = 0; column < columns; ++column) {
            const int end = std::min((column + 1) * kCell, picture.width);
            std::uint8_t dark = 255, light = 0;
            for (int x = column * kCell; x < end; ++x) {
                dark = std::min(dark, row[x]);
                light = std::max(light, row[x]);
            }
            const size_t cell = cellRow + size_t(column);
            darkest[cell] = std::min(darkest[cell], dark);
            lightest[cell] = std::max(lightest[cell], light);
        }
    }
    // 1 marked, not yet grouped; 0 otherwise.
    std::vector<std::uint8_t> marked(darkest.size());
    for (size_t cell = 0; cell < marked.size(); ++cell)
        marked[cell] = lightest[cell] - darkest[cell] >= kContrast ? 1 : 0;

    std::vector<SearchArea> areas;
    const long long pictureSize = (long long)picture.width * picture.height;
    std::vector<int> group;
    for (int start = 0; start < int(marked.size()); ++start) {
        if (!marked[size_t(start)]) continue;
        marked[size_t(start)] = 0;
        group.assign(1, start);
        int left = columns, top = rows, right = -1, bottom = -1;
        while (!group.empty()) {
            const int cell = group.back();
            group.pop_back();
            const int cx = cell % columns, cy = cell / columns;
            left = std::min(left, cx), right = std::max(right, cx);
            top = std::min(top, cy), bottom = std::max(bottom, cy);
            for (int ny = std::max(cy - kGapCells, 0); ny <= std::min(cy + kGapCells, rows - 1);
                 ++ny)
                for (int nx = std::max(cx - kGapCells, 0);
                     nx <= std::min(cx + kGapCells, columns - 1); ++nx) {
                    const size_t next = size_t(ny) * size_t(columns) + size_t(nx);
                    if (!marked[next]) continue;
                    marked[next] = 0;
                    group.push_back(int(next));
                }
        }
        const int width = (right - left + 1) * kCell, height = (bottom - top + 1) * kCell;
        if (std::max(width, height) < kSmallestCode) continue;
        // A margin of ground around the marks, as a code's own quiet zone.
        const int margin = 2 * kCell + std::max(width, height) / 10;
        SearchArea area;
        area.x = std::max(left * kCell - margin, 0);
        area.y = std::max(top * kCell - margin, 0);
        area.width = std::min(left * kCell + width + margin, picture.width) - area.x;
        area.height = std::min(top * kCell + height + margin, picture.height) - area.y;
        if (2 * area.size() < pictureSize) areas.push_back(area);
    }
    std::stable_sort(areas.begin(), areas.end(),
                     [](const SearchArea& a, const SearchArea& b) { return a.size() < b.size(); });
    return areas;
}

bool sameCode(const ScanHit& a, const ScanHit& b) {
    if (a.format != b.format || a.text != b.text) return false;
    auto middleInside = [](const ScanHit& inner, const ScanHit& outer) {
        const Box in = boxOf(inner.corners), out = boxOf(outer.corners);
        const int slack = 4 + std::max(out.right - out.left, out.bottom - out.top) / 20;
        const int x = (in.left + in.right) / 2, y = (in.top + in.bottom) / 2;
        return x >= out.left - slack && x <= out.right + slack && y >= out.top - slack &&
               y <= out.bottom + slack;
    };
    return middleInside(a, b) || middleInside(b, a);
}

}  // namespace barcodes
