#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

class ParameterStore;
class QWidget;
class WorkingStatus;
struct DocumentState;
struct ViewMapping;

// The one way up from windows, menu handlers and document code to the main
// window: what they need of it, and nothing of its widgets. The main window
// implements it; only app/ and main.cpp know the main window's own header.
// Message boxes, file choosers and modal runs go through ui() (app/UiServices.h).
class ViewerHost {
public:
    // How the undo copy and the view follow a change of the current picture.
    struct PictureChange {
        enum class Undo { Keep, SnapshotOld, Drop } undo = Undo::Keep;
        enum class View { FullSize, KeepZoom } view = View::FullSize;
        double zoom = 1.0;  // with KeepZoom
    };

    // --- The document ---
    // The current picture (Format_ARGB32); null when there is none.
    virtual const QImage& picture() const = 0;
    // The one way the current picture changes: the undo copy as `change` says,
    // the new picture, its size, and the view.
    virtual void ChangePicture(const QImage& picture, const PictureChange& change) = 0;
    // The one-level undo copy; null when there is none.
    virtual const QImage& undoPicture() const = 0;
    // The levels dialog's full-size result, left there for its command.
    virtual QImage& levelsResult() = 0;
    // The file last chosen or dropped (or the default name after a paste or scan).
    virtual QString& chosenFile() = 0;
    // The document's file, target of Save and Reload; empty when there is none.
    virtual const QString& documentFile() const = 0;
    // Whether this document has read or written documentFile(). A default name
    // (after Paste Image or a scan) is not ours: Save asks before overwriting it.
    virtual bool documentFileIsOurs() const = 0;
    virtual void setDocumentFile(const QString& file, bool ours) = 0;
    // The base title of every window.
    virtual const QString& titleBase() const = 0;
    // The picture size the size label shows ("Width: W, Height: H").
    virtual QSize imageSize() const = 0;
    virtual void showImageSize(QSize size) = 0;
    // The whole document, for the few that read its view, selection, ruler or
    // profile state: they include app/DocumentState.h.
    virtual DocumentState& doc() = 0;
    virtual const DocumentState& doc() const = 0;
    // What each parameter dialog handed back, by operation (app/ParameterStore.h).
    virtual ParameterStore& parameters() = 0;
    // Result of the last modal dialog: 1 OK, 0 Cancel.
    virtual int64_t modalResult() const = 0;
    virtual void setModalResult(int64_t result) = 0;

    // --- The window ---
    // The main window as a widget: parent and placement of the other windows.
    virtual QWidget& hostWidget() = 0;
    virtual void setTitle(const QString& title) = 0;
    // Long work off the interface thread, with its progress and Cancel.
    virtual WorkingStatus* workingStatus() const = 0;
    // The "Working" label.
    virtual void WorkingOn() = 0;
    virtual void WorkingOff() = 0;
    // Enables the commands that need a picture.
    virtual void ImageIsLoaded() = 0;
    // The canvas's zoom factor (1.0 is 100 %).
    virtual double zoom() const = 0;
    // How view pixels map to picture pixels now: the canvas's real zoom (which a
    // drop may have set apart from the slider) and the scroll offsets.
    virtual ViewMapping viewMapping() const = 0;
    virtual void UpdateScrollbars() = 0;
    // Repaints the picture area (a selection or an annotation changed).
    virtual void updateCanvas() = 0;
    // The mouse action's row: 0 Drag .. 6 Get Pixel Column.
    virtual int mouseMode() const = 0;

protected:
    virtual ~ViewerHost() = default;
};

// The main window's default instance (built and opened when there is none).
ViewerHost& viewerHost();
// The main window when one is open, else nullptr.
ViewerHost* existingViewerHost();

// Set once by the main window's code: how the two above find it.
struct ViewerHostLookup {
    ViewerHost& (*open)();
    ViewerHost* (*existing)();
};
bool provideViewerHost(ViewerHostLookup lookup);
