#include "barcodes/FindMerging.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace barcodes {

namespace {

// The library's outline may lie on the first pixel past a code, and one read in
// a reduced copy a few pixels off it: two bands of one linear code then meet.
constexpr double kMeetMargin = 2;
// Finds whose outlines share more than this part of the smaller are one code.
constexpr double kMostly = 0.5;

struct Point {
    double x, y;
};

Point corner(const std::array<int, 8>& corners, size_t i) {
    return {double(corners[2 * i]), double(corners[2 * i + 1])};
}

double cross(Point origin, Point a, Point b) {
    return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

double twiceSignedArea(const std::vector<Point>& polygon) {
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice;
}

std::vector<Point> points(const std::array<int, 8>& corners) {
    return {corner(corners, 0), corner(corners, 1), corner(corners, 2), corner(corners, 3)};
}

// The part of `subject` inside the convex `clipper`, side by side of the clipper.
std::vector<Point> clipped(std::vector<Point> subject, const std::vector<Point>& clipper) {
    const double turn = twiceSignedArea(clipper) > 0 ? 1 : -1;
    for (size_t i = 0; i < clipper.size() && !subject.empty(); ++i) {
        const Point p = clipper[i], q = clipper[(i + 1) % clipper.size()];
        const auto inside = [&](Point x) { return turn * cross(p, q, x) >= 0; };
        std::vector<Point> kept;
        for (size_t j = 0; j < subject.size(); ++j) {
            const Point a = subject[j], b = subject[(j + 1) % subject.size()];
            if (inside(a)) kept.push_back(a);
            if (inside(a) != inside(b)) {
                const double ca = cross(p, q, a), cb = cross(p, q, b);
                const double t = ca / (ca - cb);
                kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
            }
        }
        subject = std::move(kept);
    }
    return subject;
}

}  // namespace

bool isLinear(int format) {
    return (format & kLinearFormats) != 0;
}

bool outlinesMeet(const std::array<int, 8>& a, const std::array<int, 8>& b, double margin) {
    // Two convex outlines are apart when some direction, across one of their
    // sides or along an axis, separates them by more than both margins.
    std::vector<Point> directions{{1, 0}, {0, 1}};
    for (const std::array<int, 8>* outline : {&a, &b})
        for (size_t i = 0; i < 4; ++i) {
            const Point p = corner(*outline, i), q = corner(*outline, (i + 1) % 4);
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            if (length > 0) directions.push_back({-(q.y - p.y) / length, (q.x - p.x) / length});
        }
    const auto extent = [](const std::array<int, 8>& outline, Point direction) {
        double low = 1e300, high = -1e300;
        for (size_t i = 0; i < 4; ++i) {
            const Point p = corner(outline, i);
            const double at = p.x * direction.x + p.y * direction.y;
            low = std::min(low, at);
            high = std::max(high, at);
        }
        return std::pair{low, high};
    };
    for (const Point& direction : directions) {
        const auto [lowA, highA] = extent(a, direction);
        const auto [lowB, highB] = extent(b, direction);
        if (highA + 2 * margin < lowB || highB + 2 * margin < lowA) return false;
    }
    return true;
}

double outlineArea(const std::array<int, 8>& corners) {
    return std::abs(twiceSignedArea(points(corners))) / 2;
}

double insidePart(const std::array<int, 8>& subject, const std::array<int, 8>& outline) {
    // Outlines without area (a point, as the library gives some codes) cover
    // each other where they meet.
    if (outlineArea(outline) < 1) return outlinesMeet(subject, outline, 0) ? 1 : 0;
    const double subjectArea = outlineArea(subject);
    if (subjectArea < 1) {
        Point middle{0, 0};
        for (size_t i = 0; i < 4; ++i) {
            middle.x += corner(subject, i).x / 4;
            middle.y += corner(subject, i).y / 4;
        }
        return clipped({middle}, points(outline)).empty() ? 0 : 1;
    }
    const double shared = std::abs(twiceSignedArea(clipped(points(subject), points(outline)))) / 2;
    return std::min(shared / subjectArea, 1.0);
}

double coveredPart(const std::array<int, 8>& a, const std::array<int, 8>& b) {
    const bool aSmaller = outlineArea(a) <= outlineArea(b);
    return aSmaller ? insidePart(a, b) : insidePart(b, a);
}

namespace {

// Whether two outlines of a linear code lie along each other's bars, their ends
// in line: bands of one code read apart do, an equal copy beside it a few pixels
// off on a turned page does not. The ends of an outline are its sides 0-3 and 1-2.
bool endsInLine(const std::array<int, 8>& a, const std::array<int, 8>& b) {
    const auto point = [](const std::array<int, 8>& c, size_t i) {
        return std::pair<double, double>{c[2 * i], c[2 * i + 1]};
    };
    const auto [x0, y0] = point(a, 0);
    const auto [x1, y1] = point(a, 1);
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double slack = std::max(8.0, length / 16);
    // How far a point lies off the line through a's corners i and j.
    const auto off = [&](std::pair<double, double> p, size_t i, size_t j) {
        const auto [ax, ay] = point(a, i);
        const auto [bx, by] = point(a, j);
        const double side = std::hypot(bx - ax, by - ay);
        if (side == 0) return std::hypot(p.first - ax, p.second - ay);
        return std::abs((bx - ax) * (p.second - ay) - (by - ay) * (p.first - ax)) / side;
    };
    // Each of b's ends lies on one of a's (b may be read the other way round).
    for (const auto& [i, j] : {std::pair<size_t, size_t>{0, 3}, {1, 2}}) {
        const double onEnd = std::min(off(point(b, i), 0, 3), off(point(b, i), 1, 2));
        const double onOtherEnd = std::min(off(point(b, j), 0, 3), off(point(b, j), 1, 2));
        if (onEnd > slack || onOtherEnd > slack) return false;
    }
    return true;
}

}  // namespace

bool sameCode(const ScanHit& a, const ScanHit& b) {
    // A misread of an EAN-13 or a UPC-A may name it the other.
    if (a.format != b.format && (a.format | b.format) != (kEan13Format | kUpcAFormat)) return false;
    if (a.text == b.text)
        return coveredPart(a.corners, b.corners) > kMostly ||
               (isLinear(a.format) && outlinesMeet(a.corners, b.corners, kMeetMargin) &&
                endsInLine(a.corners, b.corners));
    // A two-dimensional code corrects its own errors: one of other text is
    // another code, even one printed inside it.
    if (!isLinear(a.format)) return false;
    // Other text on a linear code is a part read or a misread only where it was
    // read over that code's bars; outlines alone may hold other codes between
    // copies of one.
    return insidePart(a.readCorners, b.corners) > kMostly ||
           insidePart(b.readCorners, a.corners) > kMostly;
}

bool foldInto(ScanHit& listed, const ScanHit& again, double fuller) {
    bool changed = false;
    if (again.readArea > listed.readArea) {
        if (again.text != listed.text) {
            listed.format = again.format;
            listed.valid = again.valid;
            listed.text = again.text;
            listed.error = again.error;
            changed = true;
        }
        listed.readArea = again.readArea;
        listed.readCorners = again.readCorners;
    }
    if (outlineArea(again.corners) > fuller * outlineArea(listed.corners)) {
        listed.corners = again.corners;
        changed = true;
    }
    return changed;
}

}  // namespace barcodes
