#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The document: the current picture with its undo copy, the file it came from,
// view, pointer, selection and ruler state, the pixel profile and the result of
// the last modal dialog. What each dialog hands back lives in ParameterStore.
// Plain values: writing one neither repaints nor notifies; whoever changes what
// the user sees updates the view itself.
//
// Pictures are QImage in Format_ARGB32 (non-premultiplied); a null QImage is
// "no picture". Files are absolute paths; an empty string is "no file".
struct DocumentState {
    // --- Document ---
    QImage mypict;         // the current picture
    QImage UndoMypict;     // one-level undo copy
    QImage HistoResult;    // the levels dialog's full-size result
    QString f;             // file last chosen/dropped (or the default name after paste/scan)
    QString OriginalFile;  // the document's file: target of Save and Reload
    // True once this document has read or written OriginalFile. A default name
    // (after Paste Image or a scan) is not ours: Save asks before overwriting it.
    bool OriginalFileIsOurs = false;
    QString WindowTitles;  // base title of every window
    int64_t ImageWidth = 0;
    int64_t ImageHeight = 0;

    // --- View and pointer ---
    int64_t scrollOffsetX = 0;  // scrollbar values, view pixels
    int64_t scrollOffsetY = 0;
    int64_t PointerImgX = 0;  // picture pixel under the pointer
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
};
