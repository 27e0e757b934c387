#pragma once

#include <cstdint>
#include <vector>

// The grey pixels whose rows the linear-code search reads: a picture reduced and
// turned over its diagonal, and what a stretch of one row holds; and the grey
// that parts a block of them into dark and light. Plain C++, no library code.
namespace barcodes {

// A picture reduced by 3 each way, each pixel the mean of its block, as the
// library reads pictures larger than 500 pixels a side besides the picture itself.
constexpr int kReduction = 3;
std::vector<std::uint8_t> reducedByThree(const std::uint8_t* pixels, int width, int height,
                                         int rowStride);

// The picture turned over its diagonal: its columns as rows.
std::vector<std::uint8_t> transposedPixels(const std::uint8_t* pixels, int width, int height,
                                           int rowStride);

// Whether the row's bars and spaces from `from` to `to` are of two widths only,
// narrow and wide: the wide ones, sorted, never step up by half a narrow one or
// more. An EAN's or UPC's digits are bars and spaces of one to four modules, and
// ZXing's readers of them, which check one digit only, now and then read a code
// of narrow and wide bars (a Code 39 on a turned label, of as many bars) as one
// of them.
bool ofTwoWidthsOnly(const std::uint8_t* row, int from, int to);

// The grey that parts the pixels of a `width` by `height` block best into dark
// (that grey and below) and light: the most variance between the two (Otsu's
// method). -1 where the block's darkest and lightest differ by less than
// `leastContrast`.
int partingGrey(const std::uint8_t* pixels, int width, int height, int rowStride,
                int leastContrast);

// A row of `length` pixels told dark (0) from light (255) a few pixels at a time
// (8), each few at the halfway grey of the darkest and the lightest within
// about `reach` of them: one threshold for a whole row does not fit a code over
// a photograph, whose ground goes from light to dark along it. Light where those
// differ by less than `leastContrast`. `out` is resized to the row. False, and
// `out` left unfilled, where the lightest near the pixels with that contrast
// varies along the row by less than `groundChange`: one threshold fits that row.
bool toldAtLocalGrey(const std::uint8_t* row, int length, int reach, int leastContrast,
                     int groundChange, std::vector<std::uint8_t>& out);

// A row of `length` pixels told dark (0) from light (255) at the grey that parts
// it best (Otsu's method, as partingGrey, from every few pixels), where the means
// of its two sides lie `leastApart` to `mostApart` apart and it crosses from
// well below that grey to well above, or back, within a few pixels
// `fewestEdges` times: a pale print's bars, whose few greys of contrast
// the library's threshold for a row misses under a JPEG's noise. False, and
// `out` left unfilled, where the row is no such.
bool toldAtPaleParting(const std::uint8_t* row, int length, int leastApart, int mostApart,
                       int fewestEdges, std::vector<std::uint8_t>& out);

}  // namespace barcodes
