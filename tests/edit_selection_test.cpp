// View selection -> picture pixels, and where a pasted picture lands.
#include <gtest/gtest.h>

#include "document/SelectionMapping.h"

namespace {
// An expected value of nullopt stands for a selection that gives no usable picture area, which is
// distinct from an empty rectangle.
struct RectCase {
    const char* what;
    double zoom;
    int64_t scrollX, scrollY;
    QRectF selection;
    QSize picture;
    std::optional<QRect> expected;
};
}  // namespace

TEST(SelectionMapping, SelectionToPictureRect) {
    // Start and length are divided by the zoom and truncated separately, then cut at the right and
    // bottom: x 350 with width 100 in a 400-pixel picture leaves 50. A start left of the picture
    // moves to 0 without shortening, so -20 with width 100 stays 100 wide. Under one pixel gives
    // nothing, as 3 / 4 truncates to 0, and zoom 0 is refused, not divided by.
    const RectCase cases[] = {
        {"zoom 2, scrolled", 2.0, 100, 40, {50, 30, 300, 200}, {800, 600}, QRect(75, 35, 150, 100)},
        {"zoom 1.5 truncates", 1.5, 0, 0, {10, 10, 100, 100}, {800, 600}, QRect(6, 6, 66, 66)},
        {"right/bottom edge shortens",
         1.0,
         0,
         0,
         {350, 250, 100, 100},
         {400, 300},
         QRect(350, 250, 50, 50)},
        {"left of canvas keeps length",
         1.0,
         0,
         0,
         {-20, 0, 100, 50},
         {400, 300},
         QRect(0, 0, 100, 50)},
        {"zoom 0.5 scrolled", 0.5, 10, 0, {0, 0, 40, 40}, {400, 300}, QRect(20, 0, 80, 80)},
        {"click without drag", 1.0, 0, 0, {30, 30, 0, 0}, {400, 300}, std::nullopt},
        {"less than a pixel", 4.0, 0, 0, {30, 30, 3, 40}, {400, 300}, std::nullopt},
        {"backwards selection", 1.0, 0, 0, {100, 100, -50, 40}, {400, 300}, std::nullopt},
        {"right of the picture", 1.0, 0, 0, {410, 10, 50, 50}, {400, 300}, std::nullopt},
        {"below the picture (scrolled)", 1.0, 0, 300, {10, 0, 50, 50}, {400, 300}, std::nullopt},
        {"no zoom", 0.0, 0, 0, {10, 10, 50, 50}, {400, 300}, std::nullopt},
        {"no picture", 1.0, 0, 0, {10, 10, 50, 50}, {0, 0}, std::nullopt},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewMapping view{c.zoom, c.scrollX, c.scrollY};
        // Comparing the optionals checks in one step whether there is a rectangle and which one it
        // is.
        EXPECT_EQ(selectionPictureRect(c.selection, view, c.picture), c.expected);
    }
}

TEST(SelectionMapping, PasteTargetFitsInsideTheBox) {
    struct Case {
        const char* what;
        double zoom;
        int64_t scrollX;
        QRectF selection;
        QSize pasted;
        QRect expected;
    };
    // The box is mapped to picture pixels first, then the pasted picture is scaled to fit and
    // centred. At zoom 2 the box {20, 40, 200, 100} becomes 100 x 50 at (10, 20); a square picture
    // fills the height as 50 x 50 and starts at 10 + 25 = 35. A side that truncates to 0, like the
    // height of 1000 x 1 in a 10-pixel box, gives a default QRect.
    const Case cases[] = {
        {"wider than box: full width, centred vertically",
         1.0,
         0,
         {10, 20, 100, 100},
         {200, 100},
         QRect(10, 45, 100, 50)},
        {"narrower than box: full height, 25.5 truncated",
         1.0,
         0,
         {0, 0, 101, 50},
         {100, 100},
         QRect(25, 0, 50, 50)},
        {"same ratio takes full height", 1.0, 0, {0, 0, 100, 50}, {40, 20}, QRect(0, 0, 100, 50)},
        {"scrolled view", 1.0, 120, {10, 20, 50, 50}, {10, 10}, QRect(130, 20, 50, 50)},
        {"zoomed view", 2.0, 0, {20, 40, 200, 100}, {100, 100}, QRect(35, 20, 50, 50)},
        {"box over the picture's edge is not clamped",
         1.0,
         0,
         {-30, 0, 60, 60},
         {10, 10},
         QRect(-30, 0, 60, 60)},
        {"less than a pixel draws nothing", 4.0, 0, {0, 0, 3, 100}, {10, 10}, QRect()},
        {"very wide picture into a low box", 1.0, 0, {0, 0, 10, 10}, {1000, 1}, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vertical scroll is fixed at 0, so these cases exercise scrolling horizontally only.
        // Equality includes the position, so where nothing is drawn the result must be QRect()
        // itself and not some other empty rectangle.
        EXPECT_EQ(pasteTargetRect(c.selection, ViewMapping{c.zoom, c.scrollX, 0}, c.pasted),
                  c.expected);
    }
}
