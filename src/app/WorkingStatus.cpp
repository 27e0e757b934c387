#include "app/WorkingStatus.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/BackgroundWork.h"
#include "app/ViewerHost.h"

void WorkProgress::beginStep(int step, int steps) {
    stepAndSteps_.store(std::uint64_t(std::uint32_t(step)) << 32 | std::uint32_t(steps),
                        std::memory_order_relaxed);
}

std::pair<int, int> WorkProgress::step() const {
    const std::uint64_t both = stepAndSteps_.load(std::memory_order_relaxed);
    return {int(std::uint32_t(both >> 32)), int(std::uint32_t(both))};
}

namespace {

// What a person does to a window; everything else (painting, resizing, timers)
// goes on while work runs. Closing is held apart (closeDestroys).
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::NativeGesture:
            return true;
        default:
            return false;
    }
}

// A window that its close destroys (the main window, whose close also ends the
// program, and every window of ours that deletes itself), but not a menu,
// tooltip or splash, which come and go on their own. A window that only hides
// stays usable by the code waiting on the work, so its close (a progress
// window's close is its Cancel) goes through.
bool closeDestroys(QObject* object) {
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(object);
    switch (widget->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
            return false;
        default:
            return widget->isWindow() && widget->testAttribute(Qt::WA_DeleteOnClose);
    }
}

}  // namespace

bool stillOpen(const ViewerHost& host) {
    return existingViewerHost() == &host;
}

const QString& WorkingStatus::closingNotice() {
    static const QString notice = QStringLiteral("The window will close when the work ends.");
    return notice;
}

WorkingStatus::WorkingStatus(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WorkingStatus"));
    setAutoFillBackground(true);  // covers the status row beneath it
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    lblProgress_ = new QLabel(this);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));
    lblProgress_->setTextFormat(Qt::PlainText);
    QFont bold = lblProgress_->font();
    bold.setPixelSize(12);
    bold.setBold(true);
    lblProgress_->setFont(bold);
    row->addWidget(lblProgress_, 1);

    barProgress_ = new QProgressBar(this);
    barProgress_->setObjectName(QStringLiteral("barProgress"));
    barProgress_->setTextVisible(false);
    barProgress_->setFixedWidth(180);
    row->addWidget(barProgress_);

    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);
    row->addWidget(btnCancel_);
    connect(btnCancel_, &QPushButton::clicked, this, [this] { stopWork(); });
    hide();
}

bool WorkingStatus::run(const std::function<void(WorkProgress&)>& work, bool cancellable) {
    return runWork(work, cancellable, {});
}

bool WorkingStatus::run(const std::function<void(WorkProgress&)>& work, OwnCancel cancel) {
    return runWork(work, false, std::move(cancel));
}

bool WorkingStatus::runWork(const std::function<void(WorkProgress&)>& work, bool cancelShown,
                            OwnCancel ownCancel) {
    WorkProgress progress;
    if (running_) {
        work(progress);
        return false;  // inside other work, which alone is stopped
    }
    running_ = true;
    progress_ = &progress;
    canStop_ = cancelShown || ownCancel.stop;
    ownCancel_ = std::move(ownCancel);
    btnCancel_->setVisible(cancelShown);
    btnCancel_->setEnabled(true);
    clock_.start();
    qApp->installEventFilter(this);
    std::exception_ptr error;
    try {
        runOffInterfaceThread([&work, &progress] { work(progress); }, [this] { showProgress(); });
    } catch (...) {
        error = std::current_exception();
    }
    qApp->removeEventFilter(this);
    hide();
    // Asked here, once the strip takes no more Cancel: the work may have ended
    // before a Cancel this thread took while it had not yet seen that end.
    const bool stopped = progress.stopRequested();
    progress_ = nullptr;
    ownCancel_ = {};
    canStop_ = false;
    running_ = false;
    closeHeldWindows();
    if (error) std::rethrow_exception(error);
    return stopped;
}

void WorkingStatus::holdClose(QWidget& window) {
    if (std::find(heldCloses_.begin(), heldCloses_.end(), &window) == heldCloses_.end())
        heldCloses_.emplace_back(&window);
    if (&window != this->window()) return;
    // The program is ending and takes no result: work that can stop stops now,
    // and the window closes as soon as it has.
    if (canStop_) {
        stopWork();
        return;
    }
    closingWindow_ = true;
    showProgress();  // at once: the user sees why the window stays
}

void WorkingStatus::stopWork() {
    if (!progress_ || progress_->stopRequested()) return;
    progress_->requestStop();
    if (ownCancel_.stop) ownCancel_.stop();
    btnCancel_->setEnabled(false);
}

void WorkingStatus::closeHeldWindows() {
    closingWindow_ = false;
    for (const QPointer<QWidget>& window : std::exchange(heldCloses_, {}))
        if (window) window->close();
}

void WorkingStatus::showProgress() {
    if (!progress_ || (clock_.elapsed() < kShowAfterMs && !closingWindow_)) return;
    const auto [step, steps] = progress_->step();
    QString text = caption_;
    if (steps > 0) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QStringLiteral("%1 of %2").arg(step).arg(steps);
        barProgress_->setRange(0, steps);
        barProgress_->setValue(qBound(0, step - 1, steps));
    } else {
        barProgress_->setRange(0, 0);  // busy
    }
    if (closingWindow_) {
        if (!text.isEmpty()) text += QStringLiteral(". ");
        text += closingNotice();
    }
    lblProgress_->setText(text);
    if (!isVisible()) {
        raise();
        show();
    }
}

bool WorkingStatus::eventFilter(QObject* watched, QEvent* event) {
    if (!running_) return false;
    // Code waiting on the work may still use the window: it closes when the work ends.
    if (event->type() == QEvent::Close && closeDestroys(watched)) {
        holdClose(*static_cast<QWidget*>(watched));
        event->ignore();
        return true;
    }
    if (!isUserInput(event->type())) return false;
    // A shortcut goes to its action, never reaching a widget.
    if (event->type() == QEvent::Shortcut) return true;
    // The system's windows hand their input on to widgets: it is refused there,
    // all of it but what goes to the Cancel buttons.
    return watched->isWidgetType() && watched != btnCancel_ && watched != ownCancel_.button;
}
