#pragma once

#include <QStringList>
#include <cstdint>

// GraphicsMagick can run programs, fetch URLs and read or write files on its own
// (delegates, MVG/SVG/MSL references, its file-name syntax). The program hands it
// bytes, never a user's path, and installs a confirm-access handler that allows:
//   - no URL access at all;
//   - running a program only while a DelegateScope names it (ghostscript for
//     PostScript/PDF, dcraw for camera RAW);
//   - writing only GraphicsMagick's own temporary files;
//   - reading only its temporary files and the system's read-only data under /usr
//     (its configuration, fonts, ghostscript resources).
// It also caps the size of a picture so that a small file declaring a huge one is
// refused before the memory is taken.
namespace imaging {

// The largest picture the program reads or makes, in pixels (about 16000 x 12500).
constexpr int64_t kMaxPicturePixels = 200'000'000;

// Installs the access handler and the resource limits. Idempotent; called by
// ensureMagickInitialised().
void installMagickSafeguards();

// Allows GraphicsMagick to run the named programs (by file name, e.g. "gs") on this
// thread while the scope lives. Scopes do not nest.
class DelegateScope {
public:
    explicit DelegateScope(QStringList programs);
    ~DelegateScope();
    DelegateScope(const DelegateScope&) = delete;
    DelegateScope& operator=(const DelegateScope&) = delete;
};

// What the access handler would answer; exposed for tests.
enum class AccessKind { Execute, Read, Write, Url };
bool magickAccessAllowed(AccessKind kind, const char* path);

}  // namespace imaging
