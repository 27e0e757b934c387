/*
 * Checks how the error texts of GraphicsMagick are turned into sentences for the user. One test
 * feeds a table of whole exception texts through userTextForMagickException, the other passes a
 * reason and its description separately to userTextForMagickFailure. Both compare complete
 * sentences, so changing the wording in the program means changing it here too.
 */
#include <gtest/gtest.h>

#include "imaging/LibraryMessages.h"

namespace {

// What GraphicsMagick says, and what the user reads instead.
TEST(LibraryMessages, LibraryErrorsBecomeTheProgramsWords) {
    struct Case {
        const char* library;  // a Magick++ exception's text
        const char* user;
    };
    // Both colormap rows must give the memory sentence, although one has the allocation failure as
    // its reason and the other has it in the brackets, so matching cannot look at the first words
    // alone. In the TIFF rows a negative number was printed as unsigned: 18446744073709551389 is
    // 2^64 - 227 and reads as -227, while 4294967295 is 2^32 - 1 and reads as -1. Ordinary counts
    // such as 10980 stay as they are.
    const Case cases[] = {
        {"Magick: Unable to edge image (image smaller than radius) reported by "
         "magick/effect.c:1928 (EdgeImage)",
         "The picture is too small for this filter: it needs several pixels in each direction."},
        {"Magick: Unable to convolve image (image smaller than kernel width) reported by "
         "magick/effect.c:1335 (ConvolveImage)",
         "The picture is too small for this filter: it needs several pixels in each direction."},
        {"Magick: Image pixel limit exceeded (see -limit Pixels) (3600000000 > 200000000 \"\")",
         "The picture is larger than this program opens (200 million pixels)."},
        {"Magick: Number of pixels exceeds resource limit",
         "The picture is larger than this program opens (200 million pixels)."},
        {"Magick: Coder did not return an image (this is a bug, please report it!)",
         "The file holds no picture that could be read."},
        {"Magick: Memory allocation failed (unable to allocate colormap) reported by "
         "coders/icon.c:412 (ReadICONImage)",
         "There is not enough memory for this picture, or the file is damaged."},
        {"Magick: Unable to allocate colormap (Memory allocation failed)",
         "There is not enough memory for this picture, or the file is damaged."},
        {"Magick: geometry does not contain image (unable to crop image) reported by "
         "magick/transform.c:523 (CropImage)",
         "The area to cut out lies outside the picture."},
        // Unknown failures keep their words, without the library's notes.
        {"Magick: Read limit exceeded (see -limit Read)", "Read limit exceeded."},
        {"Magick: Corrupt image (Premature end of JPEG file) reported by coders/jpeg.c:300 "
         "(ReadJPEGImage)",
         "Corrupt image (Premature end of JPEG file)."},
        {"Magick: insufficient image data in file (/tmp/gmXYZ123) reported by x.c:1 (Y)",
         "Insufficient image data in file."},
        {"Magick: ", "Unknown error."},
        // libtiff's words after the program's, its numbers signed as it meant them.
        {"Magick: Read error on strip 0; got 18446744073709551389 bytes, expected 10980. "
         "(TIFFFillStrip)",
         "The TIFF file is damaged or in a form that cannot be read. The TIFF library reports: "
         "Read error on strip 0; got -227 bytes, expected 10980."},
        {"Magick: Read error at scanline 4294967295; got 227 bytes, expected 8052. "
         "(TIFFReadEncodedStrip) reported by coders/tiff.c:2390 (ReadTIFFImage)",
         "The TIFF file is damaged or in a form that cannot be read. The TIFF library reports: "
         "Read error at scanline -1; got 227 bytes, expected 8052."},
    };
    // The equality settles each row; the two searches for leftover library notes also catch an
    // expected text that was itself written with such a note.
    for (const Case& c : cases) {
        const QString user = imaging::userTextForMagickException(QString::fromLatin1(c.library));
        EXPECT_EQ(user, QString::fromLatin1(c.user)) << c.library;
        EXPECT_FALSE(user.contains(QLatin1String("reported by"))) << c.library;
        EXPECT_FALSE(user.contains(QLatin1String("-limit"))) << c.library;
    }
}

TEST(LibraryMessages, ReasonAndDescriptionFromAReadFailure) {
    // An empty description adds nothing, not even a pair of brackets; the reason only gains its
    // full stop.
    EXPECT_EQ(imaging::userTextForMagickFailure("Improper image header", ""),
              "Improper image header.");
    // The figures in the description are left out, as the fixed sentence already states the limit.
    EXPECT_EQ(imaging::userTextForMagickFailure("Image pixel limit exceeded (see -limit Pixels)",
                                                "400000000 > 200000000 \"\""),
              "The picture is larger than this program opens (200 million pixels).");
    // A description that is just a temporary file's path means nothing to the user and is dropped.
    EXPECT_EQ(imaging::userTextForMagickFailure("Unexpected end-of-file", "/tmp/gmAbC"),
              "Unexpected end-of-file.");
}

}  // namespace
