#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

#include "acquire/ScanSettings.h"

// A scan obeys the limits of the pictures this program makes and opens: no
// side past 32767 pixels and no more than 200 million pixels in all.

// Why a scan of `width` x `height` pixels cannot be taken (too many pixels in
// the words a file of that size gets), and the way out; empty when it can. The
// settings window and the frames' assembly both say it. Any sizes may be
// passed.
QString scanSizeRefusal(int64_t width, int64_t height);

// The most lines a frame of `width` pixels may have.
int64_t mostScanLines(int64_t width);

// The size in pixels a scan with `settings` gives on a device offering
// `options`, as SANE's devices count it (whole pixels of the area at the
// resolution); an empty size when the device does not tell its page or the
// resolution is its own.
QSize expectedScanSize(const ScannerOptions& options, const ScanSettings& settings);
