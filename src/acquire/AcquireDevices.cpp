/*
 * Hands the caller its own camera source or scanner, from the factory when one is set, otherwise
 * the real one.
 */
#include "acquire/AcquireDevices.h"

#include "acquire/QtVideoSource.h"
#include "acquire/ScannerProgram.h"

std::unique_ptr<VideoSource> AcquireDevices::videoSource() const {
    if (makeVideoSource) return makeVideoSource();
    return std::make_unique<QtVideoSource>();
}

std::unique_ptr<Scanner> AcquireDevices::scanner() const {
    if (makeScanner) return makeScanner();
    return std::make_unique<ScannerProgram>();
}
