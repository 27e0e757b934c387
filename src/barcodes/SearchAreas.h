#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "barcodes/BarcodeScan.h"

// The geometry of searching a picture again after codes were found in it: the
// grey copy the reader works on, the found codes painted out of it, the parts
// where something unread is left, and when two finds are one code. Plain C++,
// no library code: the reader's child program and the viewer both use it.
namespace barcodes {

// The picture as one grey byte a pixel, dark codes on a light ground (light
// codes on dark are inverted first).
struct GreyPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

GreyPicture greyPicture(const PixelView& picture, bool invert);

struct SearchArea {
    int x = 0, y = 0, width = 0, height = 0;
    // A second look at marks: a part marked on the plain cells alone (see
    // markedAreas), or two parts joined.
    bool secondLook = false;
    long long size() const { return (long long)width * height; }
    bool operator==(const SearchArea& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Whether two areas share a pixel.
bool overlap(const SearchArea& a, const SearchArea& b);
// Whether `outer` holds all of `inner`.
bool holds(const SearchArea& outer, const SearchArea& inner);
// The smallest area holding both, a second look.
SearchArea joined(const SearchArea& a, const SearchArea& b);

// The smallest upright box around a code's outline.
SearchArea outlineBox(const std::array<int, 8>& corners);

// A linear code is given as the lines of it that were read (one line, or a band
// of them); its outline is then widened across its bars, as far as the pixels
// along them match the middle line's, following bars that lean, and is never
// made thinner. Other outlines come back as they are, save a thin line, which is
// widened the same way.
std::array<int, 8> wholeOutline(const GreyPicture& picture, const std::array<int, 8>& corners,
                                bool linear);

// ZXing gives a corner it could not find (those of the far end of a PDF417 cut
// short, or whose stop pattern it could not see) as a corner of the picture it
// read. The side of the outline so left unplaced, by its first corner: 1 for
// corners 1 and 2, 3 for corners 3 and 0; 0 when every corner is placed.
int unplacedSide(const std::array<int, 8>& corners, int readWidth, int readHeight);

// The outline of a code whose `unplaced` side is unknown. The known side is
// moved onto the code's outer bar, where ZXing put it or near; from there the
// code runs on across, both ways, as long as the picture shows its marks (up to
// ground 4 modules wide) and no further than `within`, the part it was read in.
std::array<int, 8> completedOutline(const GreyPicture& picture, const std::array<int, 8>& corners,
                                    int unplaced, const SearchArea& within);

// The upright box around the marks in an area: its pixels darker than halfway
// from its lightest to its darkest. The outline of a code the library reads only
// when it is all that the part read shows, and gives no corners for (MaxiCode).
std::array<int, 8> marksOutline(const GreyPicture& picture, const SearchArea& area);

// Paints a found code out of the picture: its outline, enlarged by a little of
// the code's thickness (not of its length: a code beside a long one stays),
// filled with the ground around it, so that a search of what is left meets it
// no more.
// Closely, only a pixel past the outline: a code a few pixels from it keeps its
// edge. With `lighterGround`, the ground is that of the lighter pixels along it:
// PDF417 codes packed a few pixels apart put most of the outline on the bars of
// the codes round it, and painted with their dark, the code's place would join
// their start and stop patterns into one block, read no more. (Matrix codes a
// few pixels apart read better with the dark paint.)
void paintOut(GreyPicture& picture, const std::array<int, 8>& corners, bool closely = false,
              bool lighterGround = false);
// How far past an outline paintOut (not closely) paints: a little of the
// thickness of the code outlined, as the outline may lie a module inside it.
int paintGrowth(const std::array<int, 8>& corners);
// paintOut grown `grow` pixels past the outline: over more than one code's
// thickness, as the growth of that code's own outline.
void paintOutGrown(GreyPicture& picture, const std::array<int, 8>& corners, int grow,
                   bool lighterGround = false);
// The box paintOut (not closely) paints in, and paintOutGrown.
SearchArea paintedBox(const std::array<int, 8>& corners);
SearchArea paintedBox(const std::array<int, 8>& corners, int grow);

// The pieces that lines of ground across an outline split it into, where each
// line runs parallel to its first side (corners as the library gives them, its
// first side along the code's rows), between lines with marks on them: two
// codes stacked with white between them that the library outlined as one.
// None when no such line crosses it.
std::vector<std::array<int, 8>> piecesApart(const GreyPicture& picture,
                                            const std::array<int, 8>& corners);

// The pieces of a PDF417's outline (its first side along the code's rows) split
// where one code's stop pattern meets the start pattern of another beside it
// across a few pixels of ground: the library paired the start pattern of one
// with the stop pattern of the other and outlined the two as one. None when no
// such meeting lies in it.
std::vector<std::array<int, 8>> piecesSideBySide(const GreyPicture& picture,
                                                 const std::array<int, 8>& corners);

// Whether a PDF417's outline (corners as the library gives them, corners 0 and 3
// at its start) lies on one: within a tenth of the code's length of each end, a
// solid bar runs along it (the start pattern's outer bar, the stop pattern's
// first) and so does a line of ground (the space past that bar, or the quiet
// zone): dark ground alone, or light, is no code's end.
bool endsOnBars(const GreyPicture& picture, const std::array<int, 8>& corners);

// Whether an outline's corners lie more than 20 degrees off right angles: no flat
// print seen from before it looks so.
bool farFromSquare(const std::array<int, 8>& corners);

// Whether an outline's corners lie more than 5 degrees off right angles: a
// code's own outline, seen from before it, hardly does; one the detector ran
// from into the rows of a code packed beside it may.
bool offSquare(const std::array<int, 8>& corners);

// Whether an outline's first and third sides (along a code's rows) lie more
// than 5 degrees from parallel.
bool rowsAskew(const std::array<int, 8>& corners);

// An outline whose opposite sides differ by half the shorter or more (no flat
// print looks so from any side) with the corner that makes it so moved to where
// the other three put it, of the four ways the one with the squarest corners
// (the smallest of those as square, or with `largest` the largest); where the
// longer side runs on past both ends of the shorter, the two corners that make
// it so moved square with the shorter side, as a way too (not with `largest`);
// none when the outline is no such (with `evenSidesToo`, any outline).
std::optional<std::array<int, 8>> squaredOff(const std::array<int, 8>& corners,
                                             bool largest = false, bool evenSidesToo = false);

// A PDF417's outline (corners 0 and 3 at its start) stood square on each of its
// ends in turn, the other end as far across as its two corners lie on average:
// the start column's outline, then the stop column's.
std::array<std::array<int, 8>, 2> squareOnEnds(const std::array<int, 8>& corners);

// Blocks of cells in `area` whose pixels change between dark and light both
// along the rows and down the columns, at least three cells each way and mostly
// filled: where a matrix code may stand (a linear code's bars change one way, a
// line of text is thinner). Picture coordinates, largest first.
std::vector<SearchArea> matrixLikeBlocks(const GreyPicture& picture, const SearchArea& area);

// The parts of the picture with marks on them, one per group of marks that lie
// close together (the inside of a thick bar counts as marked), each with a
// margin of ground around it, smallest first. A part holding most of the
// picture is left out: it is the picture itself again. A part of the plain
// cells (a second look) that is nearly a part of the widened ones is not among
// them but in `nearly`, with that part: the library looks for a matrix code
// from the middle of what it is given, and a part a few pixels smaller round
// the same marks may read where the larger gave nothing. `overMost` tells
// whether marks were left out so.
struct NearlyAgain {
    SearchArea area, widened;
};
std::vector<SearchArea> markedAreas(const GreyPicture& picture,
                                    std::vector<NearlyAgain>* nearly = nullptr,
                                    bool* overMost = nullptr);

}  // namespace barcodes
