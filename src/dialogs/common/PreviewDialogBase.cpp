#include "dialogs/common/PreviewDialogBase.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "app/ExceptionGuard.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "dialogs/common/BevelButton.h"
#include "dialogs/common/ControlTable.h"
#include "imaging/Parallel.h"
#include "imaging/PictureDownscale.h"
#include "imaging/PictureMemory.h"

namespace {
constexpr int kBusyTick = 150;  // ms: also how long a preview may take before the sign shows
constexpr int kBusyTurns = 8;

// At most two previews compute at once in the whole program: one nobody wants
// any more that GraphicsMagick cannot stop, and the newest. A preview waits
// for its turn and gives it up as soon as it is overtaken.
class PreviewTurns {
public:
    bool take(const std::atomic<bool>& overtaken) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return computing_ < kTurns || overtaken; });
        if (overtaken) return false;
        ++computing_;
        return true;
    }
    void give() {
        {
            const std::lock_guard lock(mutex_);
            --computing_;
        }
        changed_.notify_all();
    }
    // A preview waiting for its turn has been overtaken.
    void overtaken() {
        { const std::lock_guard lock(mutex_); }  // a waiter sees the mark or is woken
        changed_.notify_all();
    }

private:
    static constexpr int kTurns = 2;
    std::mutex mutex_;
    std::condition_variable changed_;
    int computing_ = 0;
};

PreviewTurns& previewTurns() {
    static PreviewTurns turns;
    return turns;
}

// A preview thread gives way to the interface thread and to the command OK
// started (nice 5: on a busy machine it gets about a third of their share),
// and so do the threads GraphicsMagick starts from it, which inherit it: an
// abandoned preview that cannot stop does not crowd out the interface. On an
// idle machine previews still have every core.
void giveWayToTheInterface() {
#ifdef __linux__
    thread_local bool given = false;
    // A preview waited for may run on the interface thread itself.
    if (given || QThread::currentThread() == QCoreApplication::instance()->thread()) return;
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
    given = true;
#endif
}
}  // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {}

void PreviewCanvas::setPending(bool pending) {
    if (pending == pending_) return;
    pending_ = pending;
    busyTurn_ = 0;
    if (pending) {
        if (!busyTimer_) {
            busyTimer_ = new QTimer(this);
            busyTimer_->setInterval(kBusyTick);
            connect(busyTimer_, &QTimer::timeout, this, [this] {
                busyTurn_ = busyTurn_ % kBusyTurns + 1;
                update();
            });
        }
        busyTimer_->start();
        setCursor(Qt::BusyCursor);
    } else {
        if (busyTimer_) busyTimer_->stop();
        unsetCursor();
        update();
    }
}

void PreviewCanvas::paintBusySign(QPainter& painter) const {
    // A ring of dots in the canvas's top-right corner, one of them bright,
    // going round: the picture below stays in view.
    const int radius = 12;
    const QPointF centre(width() - radius - 6, radius + 6);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawEllipse(centre, radius + 4, radius + 4);
    for (int i = 0; i < kBusyTurns; ++i) {
        const double angle = 2 * M_PI * i / kBusyTurns - M_PI / 2;
        const QPointF dot = centre + QPointF(std::cos(angle), std::sin(angle)) * (radius - 3);
        const bool lit = i == busyTurn_ - 1;
        painter.setBrush(lit ? QColor(255, 255, 255) : QColor(255, 255, 255, 90));
        painter.drawEllipse(dot, lit ? 3.0 : 2.2, lit ? 3.0 : 2.2);
    }
}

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
    painter.fillRect(rect(), background_.isValid() ? QBrush(background_) : palette().window());
    const QRect area = pictureArea();
    if (area.size() != picture_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, picture_);
    if (pending_ && busyTurn_ > 0) paintBusySign(painter);
}

QSize PreviewDialogBase::fitToCanvas(QSize picture, QSize canvas) {
    if (picture.isEmpty() || canvas.isEmpty()) return QSize();
    // In doubles, truncated: 562 x (300 / 562) comes to 299.99999999999994, so
    // such a side is one pixel short of the canvas, as the reduced copies are.
    const double scale = std::min({double(canvas.width()) / picture.width(),
                                   double(canvas.height()) / picture.height(), 1.0});
    if (scale == 1.0) return picture;  // never enlarged
    const auto side = [scale](int length) {
        return std::max(1, int(std::trunc(double(length) * scale)));
    };
    return QSize(side(picture.width()), side(picture.height()));
}

QImage PreviewDialogBase::reducedCopy(const QImage& picture, QSize size) {
    const QImage reduced = imaging::asArgb32(downscaleTo(picture, size));
    if (reduced.isNull() && !picture.isNull()) throw std::bad_alloc();
    return reduced;
}

PreviewDialogBase::PreviewDialogBase(QSize size) : QDialog(&viewerHost().hostWidget()) {
    setAttribute(Qt::WA_DeleteOnClose);
    // No minimise box: a minimised modal dialog would hide the only window
    // that takes input.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size);
    setModal(true);
    viewerHost().setModalResult(0);
    connect(&previewWatcher_, &QFutureWatcher<PreviewOutcome>::finished, this,
            [this] { runGuarded([this] { previewFinished(); }); });
}

PreviewDialogBase::~PreviewDialogBase() {
    // Never waited for: a preview still computing works on its own copies, and
    // the watcher that would hand over its result goes with the dialog.
    abandonRunningPreview();
}

QThreadPool& PreviewDialogBase::previewThreads() {
    // Qt's own: its image conversions and smooth scaling then run on the
    // preview's thread, not in tasks the interface's painting would queue
    // behind; and the application waits for it as it ends, so a preview a
    // closed dialog left computing ends before the libraries it uses close.
    return *QThreadPool::globalInstance();
}

QImage PreviewDialogBase::hostPicture() {
    return viewerHost().picture();
}

QSize PreviewDialogBase::hostImageSize() {
    return viewerHost().imageSize();
}

QString PreviewDialogBase::hostTitle() {
    return viewerHost().titleBase();
}

ParameterStore& PreviewDialogBase::parameterStore() {
    return viewerHost().parameters();
}

void PreviewDialogBase::setHostResult(const QImage& picture) {
    viewerHost().levelsResult() = picture;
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
    viewerHost().setModalResult(0);
    QDialog::reject();
}

void PreviewDialogBase::btnOK_Pressed() {
    if (!okAllowed()) return;  // the dialog stays open
    writeParameters();
    viewerHost().setModalResult(1);
    accept();
}

std::function<QSize(QSize)> PreviewDialogBase::previewSizing() const {
    if (copySize_) return copySize_;
    const PreviewCanvas* canvas = Canvas1_ ? Canvas1_ : Canvas2_;
    if (!canvas) return [](QSize) { return QSize(); };
    return [canvas = canvas->size()](QSize picture) { return fitToCanvas(picture, canvas); };
}

std::function<QSize(QSize)> PreviewDialogBase::resultSizing() const {
    const std::function<QSize(QSize)> copy = previewSizing();
    if (!Canvas2_ || !Canvas2_->shownWhole()) return copy;
    return [copy, canvas = Canvas2_->size()](QSize result) {
        return fitToCanvas(copy(result), canvas);
    };
}

void PreviewDialogBase::SetPicture(const QImage& picture) {
    if (picture.isNull() || !Canvas2_) return;  // nothing to preview, or nowhere
    const QSize shown = previewSize(picture.size());
    if (shown.isEmpty()) return;
    wholePicture_ = picture;  // shared, not copied
    if (shown == picture.size()) {
        m_Picture = picture;
        previewScale_ = 1.0;
    } else {
        m_Picture = reducedCopy(picture, shown);
        // Both sides: a 2 x 5000 picture shown 1 x 283 is reduced 17 times, not 2.
        previewScale_ = std::min(double(shown.width()) / picture.width(),
                                 double(shown.height()) / picture.height());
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
    // Until the first preview the right canvas shows the picture, never nothing.
    if (Canvas2_ && Canvas2_->picture().isNull()) Canvas2_->setPicture(m_Picture);
    abandonRunningPreview();
    startPreview(std::move(compute));
}

void PreviewDialogBase::abandonRunningPreview() {
    // Our pixel code stops at its next chunk; GraphicsMagick's runs to its end
    // on its own copies, its result never read: the watcher follows only the
    // newest preview.
    if (!runningOvertaken_) return;
    *runningOvertaken_ = true;
    previewTurns().overtaken();
}

void PreviewDialogBase::scheduleWholePicturePreview(
    std::function<QImage(const QImage& whole)> operation) {
    if (wholePicture_.isNull()) return;
    schedulePreview(
        [operation = std::move(operation), whole = wholePicture_, size = resultSizing()] {
            const QImage result = operation(whole);
            return reducedCopy(result, size(result.size()));
        });
}

void PreviewDialogBase::startPreview(std::function<QImage()> compute) {
    ++previewsStarted_;
    runningOvertaken_ = std::make_shared<std::atomic<bool>>(false);
    if (Canvas2_) Canvas2_->setPending(true);
    previewWatcher_.setFuture(QtConcurrent::run(
        &previewThreads(), [compute = std::move(compute), overtaken = runningOvertaken_] {
            PreviewOutcome outcome;
            if (!previewTurns().take(*overtaken)) return outcome;  // passed over
            giveWayToTheInterface();
            try {
                const imaging::CancellationScope scope(*overtaken);
                outcome.picture = compute();
            } catch (...) {
                outcome.error = std::current_exception();
            }
            previewTurns().give();
            return outcome;
        }));
}

void PreviewDialogBase::previewFinished() {
    // Called by the watcher's notices, a late one of an older preview too, and
    // by waitForPreview(): the newest preview, once it has ended, and once.
    if (previewWatcher_.isRunning() || previewsShown_ == previewsStarted_) return;
    previewsShown_ = previewsStarted_;
    const PreviewOutcome outcome = previewWatcher_.result();
    if (Canvas2_) Canvas2_->setPending(false);
    if (outcome.error) {
        previewFailed(outcome.error);
        return;
    }
    previewArrived(outcome.picture);
}

void PreviewDialogBase::waitForPreview() {
    if (previewsShown_ == previewsStarted_) return;
    previewWatcher_.waitForFinished();
    previewFinished();
}
