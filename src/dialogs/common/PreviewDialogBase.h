#pragma once

#include <QColor>
#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class ParameterStore;
class QLabel;
class QPushButton;
class QThreadPool;
class QTimer;
struct LabelDesign;

// The failure a dialog's preview has told the user of, kept in the parameter
// store while the command that opened the dialog runs: the command does not
// tell of the same failure again.
struct PreviewFailureShown {
    QString message;
};

// A canvas that shows one picture at its top-left corner, at its own size, or
// scaled down to be seen whole.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // A picture larger than the canvas is scaled down to fit it.
    void setShownWhole(bool whole) { shownWhole_ = whole; }
    bool shownWhole() const { return shownWhole_; }
    // Where the picture is drawn on the canvas.
    QRect pictureArea() const;
    // What shows around the picture and through its translucent pixels (the
    // window's colour unless set).
    void setBackground(QColor colour) { background_ = colour; }
    // A newer picture is on its way: the canvas keeps the one it has and, once
    // the wait is long enough to notice, turns a busy sign over it.
    void setPending(bool pending);
    bool isPending() const { return pending_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBusySign(QPainter& painter) const;

    QImage picture_;
    bool shownWhole_ = false;
    QColor background_;
    bool pending_ = false;
    int busyTurn_ = 0;  // 0 until the first tick: a quick preview shows no sign
    QTimer* busyTimer_ = nullptr;
};

// The body shared by the modal parameter dialogs with a before/after preview:
// the picture reduced to fit the left canvas, the effect of the current
// settings on the right canvas, OK and Cancel. Esc and the window's close box
// count as Cancel. The dialog is destroyed when it closes.
//
// Subclasses build their controls, call SetPicture() from their opening and
// compute the preview in Modify() from m_PictureSource with showPreview() or
// schedulePreview(), or from the whole picture with
// scheduleWholePicturePreview(). This base is the dialogs' one way to the main
// window: the picture and base title in, ModalResult and the parameter store
// out.
class PreviewDialogBase : public QDialog {
    Q_OBJECT
public:
    // The size a picture is shown at on a canvas: scaled by the smaller of the
    // two sides' ratios (never enlarged), each side truncated, at least 1 pixel.
    static QSize fitToCanvas(QSize picture, QSize canvas);
    // `picture` reduced to `size` as every preview canvas reduces it, in ARGB32.
    static QImage reducedCopy(const QImage& picture, QSize size);

    PreviewCanvas* Canvas1() const { return Canvas1_; }  // null without a left canvas
    PreviewCanvas* Canvas2() const { return Canvas2_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    // The reduction of the preview against the full picture (1 when shown as
    // is): the smaller of the two sides' ratios.
    double previewScale() const { return previewScale_; }
    // The size of the reduced copy that previews a picture of `picture`'s size:
    // fitted to the first canvas, never enlarged, unless the dialog sizes it
    // another way; empty: no preview.
    QSize previewSize(QSize picture) const { return previewSizing()(picture); }
    // The size a whole-picture preview reduces a result of `result`'s size to:
    // its reduced copy's size, fitted to the preview canvas where that canvas
    // shows its picture whole.
    QSize resultPreviewSize(QSize result) const { return resultSizing()(result); }

    bool designVisible() const { return false; }  // shown modally by the command

    // Sets the main window's ModalResult to 0 and closes: the shared Cancel.
    void btnCancel_Pressed();

    // Esc and the close box end here too.
    void reject() override;

    // Waits until every preview asked for is on the right canvas (a background
    // preview arrives through the event loop otherwise).
    void waitForPreview();

    // The threads previews compute on. Two compute at once at most, so that a
    // preview nobody wants any more that GraphicsMagick cannot stop leaves the
    // newest its turn, and such previews cannot pile up; one overtaken while
    // it waits for its turn never starts.
    static QThreadPool& previewThreads();

protected:
    // A fixed-size dialog of `size`, ModalResult reset to 0.
    explicit PreviewDialogBase(QSize size);
    ~PreviewDialogBase() override;

    // The main window's current picture, base title and parameter store.
    static QImage hostPicture();
    // The size the main window records for its picture.
    static QSize hostImageSize();
    static QString hostTitle();
    static ParameterStore& parameterStore();
    // Leaves a picture for the command instead of parameters (the levels
    // dialog's full-size result, HistoResult); a null picture clears it.
    static void setHostResult(const QImage& picture);

    // The two canvases at their design places; an empty place makes none (a
    // dialog without the picture before, or without any preview).
    void createCanvases(const QRect& before, const QRect& after);
    // An OK or Cancel bevel button of the design: bold 12 pt, black caption.
    QPushButton* createButton(const QString& caption, QColor background, const QRect& place);
    // A label of the design: bold 12 pt in its colour.
    QLabel* createLabel(const LabelDesign& design);
    // OK and Cancel at their design places; OK runs btnOK_Pressed().
    void createButtons(const QRect& cancelPlace, const QRect& okPlace);

    // Sizes the reduced copy by `copySize` instead of fitting it to the first canvas.
    void setCopySize(std::function<QSize(QSize)> copySize) { copySize_ = std::move(copySize); }

    // Takes the picture to preview (a null picture, or a dialog without
    // canvases, leaves everything empty) and makes the first preview.
    void SetPicture(const QImage& picture);
    // Recomputes the preview from m_PictureSource and the controls.
    virtual void Modify() = 0;
    // What OK writes into the main window besides ModalResult.
    virtual void writeParameters() = 0;
    // Whether OK may close the dialog; a dialog that refuses tells the user why.
    virtual bool okAllowed() { return true; }
    void btnOK_Pressed();
    // Shows `preview` on the right canvas.
    void showPreview(const QImage& preview);
    // Computes a preview off the user-interface thread and shows it when done.
    // Only the latest request counts, and nothing waits for one overtaken: a
    // newer request starts at once, the running one stops at its next chunk of
    // pixel work (GraphicsMagick's runs to its end on its own copies) and its
    // result is dropped; a request overtaken before its turn (previewThreads)
    // never starts, so a slider dragged across a slow preview never queues the
    // settings it passed over. Closing the dialog drops the running one the
    // same way. Until the first preview arrives the right canvas shows the
    // picture itself; while one is on its way it keeps the last one and shows
    // that it is busy.
    void schedulePreview(std::function<QImage()> compute);
    // The same for an operation on the whole picture: its result is reduced as
    // the left canvas's copy is (to resultPreviewSize), so the preview is what
    // OK gives, at the size it is shown at.
    void scheduleWholePicturePreview(std::function<QImage(const QImage& whole)> operation);
    // A background preview has arrived (the latest asked for): shows it.
    virtual void previewArrived(const QImage& preview) { showPreview(preview); }
    // A preview that fails leaves the previous one in place; the user is told
    // once per dialog, not at every step of a slider.
    virtual void previewFailed(std::exception_ptr error);

    QImage m_Picture;         // shown on the left canvas
    QImage m_PictureSource;   // ARGB32 source of every preview
    QImage m_DistortedImage;  // the latest preview, on the right canvas

private:
    PreviewCanvas* Canvas1_ = nullptr;
    PreviewCanvas* Canvas2_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    double previewScale_ = 1.0;
    bool previewFailureShown_ = false;
    std::function<QSize(QSize)> copySize_;
    QImage wholePicture_;  // the picture as given, the source of whole-picture previews

    // Sizing rules that read no widget, for the preview's own thread.
    std::function<QSize(QSize)> previewSizing() const;
    std::function<QSize(QSize)> resultSizing() const;

    struct PreviewOutcome {
        QImage picture;
        std::exception_ptr error;
    };
    void startPreview(std::function<QImage()> compute);
    void abandonRunningPreview();
    void previewFinished();
    QFutureWatcher<PreviewOutcome> previewWatcher_;  // the newest preview's
    std::shared_ptr<std::atomic<bool>> runningOvertaken_;
    int previewsStarted_ = 0, previewsShown_ = 0;
};
