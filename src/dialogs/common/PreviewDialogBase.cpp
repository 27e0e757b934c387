#include "dialogs/common/PreviewDialogBase.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdint>
#include <new>

#include "app/ExceptionGuard.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"
#include "dialogs/common/BevelButton.h"
#include "dialogs/common/ControlTable.h"
#include "imaging/PictureDownscale.h"
#include "imaging/PictureMemory.h"

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {}

void PreviewCanvas::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

QRect PreviewCanvas::pictureArea() const {
    if (picture_.isNull()) return QRect();
    if (!shownWhole_) return QRect(QPoint(0, 0), picture_.size());
    return QRect(QPoint(0, 0), PreviewDialogBase::fitToCanvas(picture_.size(), size()));
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    // A translucent preview shows over the window's colour, as the result does on
    // the main canvas, never over a canvas lying beneath this one.
    painter.fillRect(rect(), palette().window());
    const QRect area = pictureArea();
    if (area.size() != picture_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, picture_);
}

QSize PreviewDialogBase::fitToCanvas(QSize picture, QSize canvas) {
    if (picture.isEmpty() || canvas.isEmpty()) return QSize();
    const int64_t w = picture.width(), h = picture.height();
    const int64_t cw = canvas.width(), ch = canvas.height();
    if (w <= cw && h <= ch) return picture;  // never enlarged
    // The tighter side fills the canvas; the other is truncated, in whole numbers
    // so no rounding error loses a pixel, and a long, thin picture keeps 1.
    if (w * ch >= h * cw) return QSize(int(cw), int(std::max<int64_t>(1, h * cw / w)));
    return QSize(int(std::max<int64_t>(1, w * ch / h)), int(ch));
}

PreviewDialogBase::PreviewDialogBase(QSize size) : QDialog(&mainWindow()) {
    setAttribute(Qt::WA_DeleteOnClose);
    // No minimise box: a minimised modal dialog would hide the only window
    // that takes input.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size);
    setModal(true);
    mainWindow().doc().ModalResult = 0;
    connect(&previewWatcher_, &QFutureWatcher<PreviewOutcome>::finished, this,
            [this] { runGuarded([this] { previewFinished(); }); });
}

PreviewDialogBase::~PreviewDialogBase() {
    // A preview still computing works on its own copies; wait so none outlives
    // the dialog's thread pool slot needlessly.
    waitingPreview_ = nullptr;
    previewWatcher_.waitForFinished();
}

QImage PreviewDialogBase::hostPicture() {
    return mainWindow().doc().mypict;
}

QSize PreviewDialogBase::hostImageSize() {
    const DocumentState& doc = mainWindow().doc();
    return QSize(int(doc.ImageWidth), int(doc.ImageHeight));
}

QString PreviewDialogBase::hostTitle() {
    return mainWindow().doc().WindowTitles;
}

ParameterStore& PreviewDialogBase::parameterStore() {
    return mainWindow().parameters();
}

void PreviewDialogBase::setHostResult(const QImage& picture) {
    mainWindow().doc().HistoResult = picture;
}

void PreviewDialogBase::createCanvases(const QRect& before, const QRect& after) {
    if (!before.isEmpty()) {
        Canvas1_ = new PreviewCanvas(this);
        Canvas1_->setObjectName(QStringLiteral("Canvas1"));
        Canvas1_->setGeometry(before);
    }
    if (!after.isEmpty()) {
        Canvas2_ = new PreviewCanvas(this);
        Canvas2_->setObjectName(QStringLiteral("Canvas2"));
        Canvas2_->setGeometry(after);
    }
}

QPushButton* PreviewDialogBase::createButton(const QString& caption, QColor background,
                                             const QRect& place) {
    return makeBevelButton(this, caption, background, place);
}

QLabel* PreviewDialogBase::createLabel(const LabelDesign& design) {
    auto* label = new QLabel(design.text, this);
    label->setObjectName(design.name);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, design.colour);
    label->setPalette(palette);
    label->setGeometry(design.place);
    return label;
}

void PreviewDialogBase::createButtons(const QRect& cancelPlace, const QRect& okPlace) {
    btnCancel_ = createButton(QStringLiteral("Cancel"), QColor(255, 128, 128), cancelPlace);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnOK_ = createButton(QStringLiteral("OK"), QColor(128, 255, 128), okPlace);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    connect(btnCancel_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnCancel_Pressed(); }); });
    connect(btnOK_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnOK_Pressed(); }); });
}

void PreviewDialogBase::btnCancel_Pressed() {
    reject();
}

void PreviewDialogBase::reject() {
    mainWindow().doc().ModalResult = 0;
    QDialog::reject();
}

void PreviewDialogBase::btnOK_Pressed() {
    if (!okAllowed()) return;  // the dialog stays open
    writeParameters();
    mainWindow().doc().ModalResult = 1;
    accept();
}

QSize PreviewDialogBase::previewSize(QSize picture) const {
    const PreviewCanvas* canvas = Canvas1_ ? Canvas1_ : Canvas2_;
    return canvas ? fitToCanvas(picture, canvas->size()) : QSize();
}

void PreviewDialogBase::SetPicture(const QImage& picture) {
    if (picture.isNull() || !Canvas2_) return;  // nothing to preview, or nowhere
    const QSize shown = previewSize(picture.size());
    if (shown.isEmpty()) return;
    if (shown == picture.size()) {
        m_Picture = picture;  // shared, not copied
        previewScale_ = 1.0;
    } else {
        m_Picture = imaging::asArgb32(downscaleTo(picture, shown));
        if (m_Picture.isNull()) throw std::bad_alloc();
        previewScale_ = double(shown.width()) / picture.width();
    }
    m_PictureSource = imaging::asArgb32(m_Picture);
    Modify();
    if (Canvas1_) Canvas1_->setPicture(m_Picture);
}

void PreviewDialogBase::showPreview(const QImage& preview) {
    m_DistortedImage = preview;
    if (Canvas2_) Canvas2_->setPicture(m_DistortedImage);
}

void PreviewDialogBase::previewFailed(std::exception_ptr error) {
    if (previewFailureShown_) return;
    previewFailureShown_ = true;
    const QString message = QStringLiteral("Error processing image: ") + describeException(error);
    parameterStore().get<PreviewFailureShown>().message = message;
    ui().showMessage(message);
}

void PreviewDialogBase::schedulePreview(std::function<QImage()> compute) {
    if (previewWatcher_.isRunning()) {
        waitingPreview_ = std::move(compute);  // replaces any older waiting request
        return;
    }
    startPreview(std::move(compute));
}

void PreviewDialogBase::startPreview(std::function<QImage()> compute) {
    ++previewsStarted_;
    previewWatcher_.setFuture(QtConcurrent::run([compute = std::move(compute)] {
        PreviewOutcome outcome;
        try {
            outcome.picture = compute();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    }));
}

void PreviewDialogBase::previewFinished() {
    // Called by the watcher's notice and by waitForPreview(); each preview once.
    if (previewWatcher_.isRunning() || previewsShown_ == previewsStarted_) return;
    previewsShown_ = previewsStarted_;
    const PreviewOutcome outcome = previewWatcher_.result();
    // The latest request starts before this result is shown, so the slider's
    // newest setting is already on its way.
    if (waitingPreview_) startPreview(std::exchange(waitingPreview_, nullptr));
    if (outcome.error) {
        previewFailed(outcome.error);
        return;
    }
    showPreview(outcome.picture);
}

void PreviewDialogBase::waitForPreview() {
    while (previewsShown_ != previewsStarted_) {
        previewWatcher_.waitForFinished();
        previewFinished();  // shows the result and starts the waiting request, if any
    }
}
