#pragma once

#include <QByteArray>

// Deflate streams made apart, joined into one as parallel gzip tools join them.
namespace imaging {

// Turns a complete raw deflate stream into the first part of a longer one: its
// final block is marked as not final and followed by an empty stored block,
// which ends on a byte boundary (what zlib's Z_SYNC_FLUSH writes), so that the
// next part's blocks may follow. False, with `stream` unchanged, when the
// stream cannot be read as deflate data.
bool continueDeflateStream(QByteArray& stream);

}  // namespace imaging
