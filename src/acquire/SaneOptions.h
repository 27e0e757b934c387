#pragma once

#include <sane/sane.h>

#include "acquire/ScanSettings.h"

// A SANE device's own options in the terms of the scan settings: its scan
// modes as picture types, its resolutions, its scan area. Only the standard
// option names are looked for; a device without one of them has no choice
// there and scans as it stands.

// What the open device `handle` offers.
ScannerOptions readSaneOptions(SANE_Handle handle);

// Sets the open device up for `settings`. Returns the picture type the device
// will send: `settings.type` itself, or a richer one to be turned into it
// (asPictureType) where the device has no mode for it.
PictureType applySaneSettings(SANE_Handle handle, const ScanSettings& settings);
