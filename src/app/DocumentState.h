#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The document and the parameter store: the current picture with its undo copy,
// the file it came from, view, pointer, selection and ruler state, the pixel
// profile, and every value a dialog hands back to the command that opened it.
// Plain values: writing one neither repaints nor notifies; whoever changes what
// the user sees updates the view itself.
//
// Pictures are QImage in Format_ARGB32 (non-premultiplied); a null QImage is
// "no picture". Files are absolute paths; an empty string is "no file".
struct DocumentState {
    // --- Document ---
    QImage mypict;      // the current picture
    QImage UndoMypict;  // one-level undo copy
    QImage HistoResult; // the levels dialog's full-size result
    QString f;          // file last chosen/dropped (or the default name after paste/scan)
    QString OriginalFile;  // the document's file: target of Save and Reload
    // True once this document has read or written OriginalFile. A default name
    // (after Paste Image or a scan) is not ours: Save asks before overwriting it.
    bool OriginalFileIsOurs = false;
    QString fTemp;         // the scanner's temporary file
    QString WindowTitles;  // base title of every window
    int64_t ImageWidth = 0;
    int64_t ImageHeight = 0;

    // --- View and pointer ---
    int64_t scrollOffsetX = 0;  // scrollbar values, view pixels
    int64_t scrollOffsetY = 0;
    int64_t PointerImgX = 0;    // picture pixel under the pointer
    int64_t PointerImgY = 0;
    QRgb AnnotationColor = 0xFF0000;

    // --- Selection (canvas coordinates) ---
    int64_t mStartX = 0, mStartY = 0;
    int64_t mCurrentX = 0, mCurrentY = 0;
    bool mDragging = false;
    std::optional<QRectF> mSelectedRect;  // nullopt: no selection

    // --- Ruler (picture coordinates; -1: no ruler) ---
    int64_t startX = -1, startY = -1, endX = -1, endY = -1;
    bool isDrawing = false;

    // --- Pixel profile ---
    std::vector<double> ScanLine;
    int64_t ScanLineSelected = 0;
    int64_t ScanColumnSelected = 0;

    // --- Dialog result: 1 OK, 0 Cancel ---
    int64_t ModalResult = 0;

    // --- Dialog parameters ---
    double radius = 0.0;  // Blur: 0..100; Sharpen: 0.5..5.0
    double sigma = 0.0;   // Sharpen: 0.5..2.0
    int64_t BrightnessValue = 0;
    int64_t ContrastValue = 50;
    int64_t GainValue = 50;
    int64_t BiasValue = 50;
    int64_t ImageResizeFilter = 0;  // 0 None, 1 Lanczos, 2 Cubic, 3 Box, 4 Triangle, 5 Gaussian
    bool AspectRatio = false;       // true: the aspect ratio is NOT kept
    int64_t Rotation = 0;
    int64_t PosterizeLevel = 128;
    double AWBgamma = 1.0;
    int64_t AWBbrightnessOffset = 0;
    double PencilColorWeight = 6.0;
    int64_t OilBrushSize = 0;
    int64_t OilSmoothness = 0;
    int64_t ConvolutionType = 0;  // 0 Smooth, 1 Sharpen, 2 Edge, 3 Mean removal, 4 Emboss, 5 Blur
    int64_t ConvolutionSmoothWeight = 0;
    int64_t SepiaLevel = 0;
    bool BitoneBasic = false;  // true: adaptive threshold
    int64_t Threshhold = 0;
    int64_t AdaptiveThreshold = 0;
    int64_t AdaptiveThresholdWidth = 0;
    int64_t AdaptiveThresholdHeight = 0;
    int64_t BorderWidth = 0;
    int64_t BorderInnerBevel = 0;
    int64_t BorderOuterBevel = 0;
    int64_t BorderRed = 0, BorderGreen = 0, BorderBlue = 0;
};
