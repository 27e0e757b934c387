#pragma once

#include <cstdint>

// GraphicsMagick can run programs, fetch URLs and read or write files on its own
// (delegates, MVG/SVG/MSL references, its file-name syntax). The program hands it
// bytes, never a user's path, and installs a confirm-access handler that allows:
//   - no URL access at all;
//   - running no program at all: the helpers it would call (Ghostscript for
//     PostScript and PDF, dcraw for camera RAW) are run by the program itself,
//     fenced in (see ChildProgram.h);
//   - writing only GraphicsMagick's own temporary files;
//   - reading only its temporary files and the system's read-only data under /usr
//     (its configuration, fonts).
// It also caps the size of a picture so that a small file declaring a huge one is
// refused before the memory is taken.
namespace imaging {

// The largest picture the program reads or makes, in pixels (about 16000 x 12500).
constexpr int64_t kMaxPicturePixels = 200'000'000;

// Installs the access handler and the resource limits. Idempotent; called by
// ensureMagickInitialised().
void installMagickSafeguards();

// What the access handler would answer; exposed for tests.
enum class AccessKind { Execute, Read, Write, Url };
bool magickAccessAllowed(AccessKind kind, const char* path);

}  // namespace imaging
