#pragma once

// Pictures of 24 megapixels take 96 MB as our pictures and 192 MB inside
// GraphicsMagick. By default the C library maps each such block afresh and
// hands it back on release, so every command paid for first-touch page faults
// on hundreds of megabytes (often more than the operation itself). Once this
// has run, large blocks come from the heap and stay there for the next picture
// of the same size. Safe to call often; only the first call acts.
namespace imaging {
void keepLargeAllocationsForReuse();
}
