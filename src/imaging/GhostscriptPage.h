#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>

// PostScript, EPS and PDF pages drawn by Ghostscript, run as the program's own
// child process (see ChildProgram.h) on a copy of the file's bytes in a private
// folder. Ghostscript runs in its safe mode; its temporary folder, and with it
// the only place it may read or write besides its own resources, is that
// private folder, so a PostScript program cannot create, delete or read other
// files. It is stopped after a time limit, and when the files it writes there
// pass a total size.
namespace imaging {

enum class PageLanguage { PostScript, Pdf };

constexpr int kGhostscriptTimeLimitMs = 20'000;
// All that Ghostscript may write in its folder: about three times the largest
// page it is allowed to draw (200 million pixels, 600 MB as it writes them),
// room for that page and Ghostscript's own working files beside it.
constexpr qint64 kGhostscriptFolderBytes = qint64(2) << 30;

// The time limit pages get unless told otherwise: kGhostscriptTimeLimitMs.
// Tests lengthen it, to tell a run that was stopped from one its limit ended.
int ghostscriptTimeLimitMs();
void setGhostscriptTimeLimitMs(int ms);

struct PageLimits {
    int timeLimitMs = ghostscriptTimeLimitMs();
    qint64 folderBytes = kGhostscriptFolderBytes;
    // When given: Ghostscript is ended as soon as this becomes true.
    const std::atomic<bool>* stop = nullptr;
};

// The first page at 72 dots per inch as a binary PPM picture (P6), to be read
// by GraphicsMagick. A PostScript file with a bounding box is cropped to it.
// Throws CodecError with the reason in the user's words, and WorkCancelled
// when `limits.stop` ended Ghostscript.
QByteArray renderFirstPage(const QByteArray& bytes, PageLanguage language,
                           const PageLimits& limits = {});

// The part of the message for an error PostScript reported, such as
// "invalidfileaccess" ("the PostScript program tried to reach a file ...").
QString postScriptErrorText(const QString& errorName);

}  // namespace imaging
