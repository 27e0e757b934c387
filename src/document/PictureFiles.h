#pragma once

#include <QImage>
#include <QString>
#include <atomic>

class WorkingStatus;

// Reading and writing picture files. A name ending in ".avif" (any letter case)
// goes through libavif; every other file is recognised from its content when
// reading and written in the format its extension names (".tif"/".tiff" with
// LZW compression and predictor 2), JPEG and PNG (and TIFF when writing) by our
// own codecs, which give GraphicsMagick's pixels, and the rest by GraphicsMagick.
//
// The program reads and writes the bytes itself: a save goes to a temporary file
// beside the target that then replaces it, so a failed save leaves the old file
// as it was.

// What became of a read or a write. `message` is the text for the user (empty when
// there is nothing to say, e.g. no file was given).
struct PictureFileOutcome {
    bool ok = false;
    QString message;
    QImage picture;  // the picture read
};

// Reads a picture file; never throws. A child program the reading runs
// (Ghostscript, dcraw) ends as soon as `stop` (when given) becomes true: the
// reading then fails with nothing to say.
PictureFileOutcome readPictureFile(const QString& path, const std::atomic<bool>* stop = nullptr);

// Starts reading `path` on another thread, so that the file named on the command
// line decodes while the window is being built. The next LoadPictureFromFolderItem
// for the same path takes that reading instead of reading again. Does nothing for
// an empty path or when no thread can be made. A reading never taken is stopped
// when the program ends.
void readPictureFileAhead(const QString& path);

// Takes the reading started ahead for `path` (and stops its child program when
// `stop` becomes true), or reads the file as readPictureFile does.
PictureFileOutcome takeOrReadPictureFile(const QString& path, const std::atomic<bool>& stop);

// Writes `picture` to `path` in the format its extension names; never throws.
PictureFileOutcome writePictureFile(const QImage& picture, const QString& path);

// How many pictures (frames, pages) the file at `path` holds; 1 when it cannot
// be read or told. AVIF files count as one: only their first picture is read.
int countPicturesInFile(const QString& path);

// Reads `file` (or takes the reading started ahead for it), off the interface
// thread as `working` runs work. On failure shows why (unless no file was given)
// and returns a null picture. A reading that runs a child program can stop:
// Cancel, or a close of the main window, ends it and returns a null picture
// without a word.
QImage LoadPictureFromFolderItem(const QString& file, WorkingStatus& working);

// Writes `picture` to `file`, off the interface thread as `working` runs work. On
// failure shows why (unless no picture or no file was given) and returns false.
bool SavePictureToFolderItem(const QImage& picture, const QString& file, WorkingStatus& working);
