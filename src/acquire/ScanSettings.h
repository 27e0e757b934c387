#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// What the user chooses before a scan, and what a scanner offers to choose from.

// One scanner as the system lists it.
struct ScannerDevice {
    QString name;   // how the scanner is opened
    QString label;  // what the user sees: vendor, model and kind
};

enum class PictureType { Colour, Greyscale, BlackAndWhite };

// "Colour picture", "Greyscale picture", "Black and white picture".
QString pictureTypeName(PictureType type);

// What one scanner offers, read when it is chosen.
struct ScannerOptions {
    // The picture types it can give, made from a richer one where it has no
    // mode of its own for a type (grey from colour, black and white from grey).
    std::vector<PictureType> types{PictureType::Colour, PictureType::Greyscale,
                                   PictureType::BlackAndWhite};
    // Its resolutions in dots per inch, ascending; empty when it has no choice.
    std::vector<int> resolutions;
    int defaultResolution = 0;    // one of `resolutions`, or 0
    bool areaSelectable = false;  // whether a part of the page can be scanned
    // The whole page in millimetres, where the device tells it and a part can
    // be chosen; empty otherwise.
    QSizeF pageSize;
};

// How one scan is made.
struct ScanSettings {
    PictureType type = PictureType::Colour;
    int resolution = 0;  // dots per inch; 0: as the device stands
    // The part of the whole page, in fractions of its width and height.
    QRectF area{0, 0, 1, 1};
    bool preview = false;  // a quick scan to choose the area on
};

// A device's range of resolutions as a list to choose from: the usual steps
// (75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800 dpi) within it, on its
// `step` from `minimum`, and `current` where it lies in the range.
std::vector<int> resolutionsInRange(int minimum, int maximum, int step, int current);

// The entry of `list` nearest to `wanted` (the lower of two as near); 0 for an
// empty list.
int nearestResolution(const std::vector<int>& list, double wanted);
