/*
 * Lets the user pick a video device, watch its picture and take one frame away. Event_Opening has
 * to run first: it obtains the source, registers for its changes and fills the list. Selecting a
 * row enables Connect, a successful connection enables Get Picture, and frames and errors reach
 * the preview through SourceChanged. Ending the window through done() releases the source, after
 * which the handlers find source_ null.
 */
#include "acquire/winCameraCapture.h"

#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QWindowStateChangeEvent>

#include "acquire/AcquireDevices.h"
#include "acquire/VideoPreview.h"
#include "acquire/VideoSource.h"
#include "app/ExceptionGuard.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"

namespace {
// The rectangles in the constructor are laid out for this size, and the anchors measure growth and
// shrinkage from it.
const QSize kDesignSize(851, 434);
constexpr int kDeviceRole = Qt::UserRole;
}  // namespace

winCameraCapture::winCameraCapture() : anchors_(kDesignSize) {
    // Minimised, its preview stops, and the modal window takes the program's
    // other windows with it; they come back together (ModalWindowGuard). A
    // dialog of the main window, so that the window manager keeps it above the
    // main window and minimises it with the main window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - Camera Capture"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kDesignSize);
    using A = AnchoredControls;

    Canvas1_ = new VideoPreview(this);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    // Locked left and right but not at the bottom, the preview widens with the window and keeps
    // its height. At 951 x 534 it is 660 x 366, while the list beside it is 239 x 466.
    anchors_.add(Canvas1_, {271, 14, 560, 366}, A::Left | A::Top | A::Right);

    List_ = new QTreeWidget(this);
    List_->setObjectName(QStringLiteral("List"));
    List_->setColumnCount(1);
    List_->setHeaderLabels({QStringLiteral("Name")});
    List_->setRootIsDecorated(false);
    List_->setSelectionMode(QAbstractItemView::SingleSelection);
    List_->setFocusPolicy(Qt::NoFocus);
    anchors_.add(List_, {20, 14, 239, 366}, A::Left | A::Top | A::Bottom);

    const QRect connectPlace(20, 392, 239, 29), getPlace(746, 392, 85, 29),
        cancelPlace(674, 392, 60, 29);
    ConnectButton_ =
        createButton(QStringLiteral("ConnectButton"), QStringLiteral("Connect"),
                     QColor(0xFF, 0xFF, 0x80), connectPlace, [this] { ConnectButton_Pressed(); });
    ConnectButton_->setEnabled(false);
    ConnectButton_->setFocusPolicy(Qt::NoFocus);
    anchors_.add(ConnectButton_, connectPlace, A::Left | A::Bottom);
    btnGetPicture_ =
        createButton(QStringLiteral("btnGetPicture"), QStringLiteral("Get Picture"),
                     QColor(0x80, 0xFF, 0x80), getPlace, [this] { btnGetPicture_Pressed(); });
    btnGetPicture_->setEnabled(false);
    anchors_.add(btnGetPicture_, getPlace, A::Right | A::Bottom);
    btnCancel_ =
        createButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                     QColor(0xFF, 0x80, 0x80), cancelPlace, [this] { btnCancel_Pressed(); });
    anchors_.add(btnCancel_, cancelPlace, A::Right | A::Bottom);
    // Both take the focus when clicked, but are no tab stops.
    for (QPushButton* button : {btnGetPicture_, btnCancel_}) button->setFocusPolicy(Qt::ClickFocus);

    connect(List_, &QTreeWidget::itemSelectionChanged, this,
            [this] { runGuarded([this] { List_SelectionChanged(); }); });
}

winCameraCapture::~winCameraCapture() = default;

void winCameraCapture::Event_Opening() {
    setWindowTitle(hostTitle() + QStringLiteral(" - Camera Capture"));
    source_ = parameterStore().get<AcquireDevices>().videoSource();
    // The callback captures this window, so CloseInterfaces has to clear it before the source is
    // let go.
    source_->setOnChange([this] { runGuarded([this] { SourceChanged(); }); });
    for (const VideoDevice& device : source_->devices()) {
        auto* row = new QTreeWidgetItem(List_, {device.name});
        // The id stays with the row, so Connect can tell apart devices that share a name. Rows are
        // appended without clearing the list; a second opening would show each device twice.
        row->setData(0, kDeviceRole, device.id);
    }
    if (List_->topLevelItemCount() == 0) Canvas1_->setText(QStringLiteral("No camera was found."));
}

void winCameraCapture::List_SelectionChanged() {
    ConnectButton_->setEnabled(!List_->selectedItems().isEmpty());
}

void winCameraCapture::ConnectButton_Pressed() {
    const QList<QTreeWidgetItem*> selected = List_->selectedItems();
    if (selected.isEmpty() || !source_) return;
    const VideoDevice device{selected.first()->text(0),
                             selected.first()->data(0, kDeviceRole).toString()};
    // On failure the preview and the Get Picture button stay as they were.
    if (!source_->connectTo(device)) {
        ui().showMessage(source_->errorText());
        return;
    }
    // Drops the last frame of an earlier connection, so it is not taken for the new device's
    // picture.
    Canvas1_->setFrame(QImage());
    btnGetPicture_->setEnabled(true);
}

void winCameraCapture::btnGetPicture_Pressed() {
    // The button is enabled as soon as the device connects, before a frame need have arrived, so a
    // null frame is an ordinary case here. The frame comes from the source, not from the preview.
    const QImage frame = source_ ? source_->latestFrame() : QImage();
    if (frame.isNull()) {
        qDebug() << "No picture?" << (source_ ? source_->errorText() : QString());
        // The window stays open: the first frame may just not have come yet.
        ui().showMessage(
            QStringLiteral("No picture has come from the camera yet. Wait until "
                           "the live picture shows, then press Get Picture again."));
        return;
    }
    // Stored before the window accepts, so the frame is in place when the result is given.
    parameterStore().get<CameraHandBack>().frame = frame;
    acceptWithResult();
}

void winCameraCapture::SourceChanged() {
    if (!source_) return;
    // An error takes precedence over a frame: its text hides the picture until a later change
    // brings a non-null frame without an error.
    const QString error = source_->errorText();
    if (!error.isEmpty()) {
        Canvas1_->setText(error);
        return;
    }
    Canvas1_->setFrame(source_->latestFrame());
}

void winCameraCapture::CloseInterfaces() {
    if (!source_) return;
    // The callback goes first, so that a change reported while stopping cannot call back into a
    // closing window. Resetting the pointer makes a second call do nothing.
    source_->setOnChange({});
    source_->stop();
    source_.reset();
}

void winCameraCapture::done(int result) {
    CloseInterfaces();
    AcquireDialog::done(result);
}

void winCameraCapture::resizeEvent(QResizeEvent* event) {
    AcquireDialog::resizeEvent(event);
    // Placements are worked out from the design rectangles each time, so repeated resizing adds up
    // no drift.
    anchors_.relayout(size());
}

void winCameraCapture::changeEvent(QEvent* event) {
    AcquireDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !source_) return;
    runGuarded([this] {
        if (windowState() & Qt::WindowMinimized) {
            source_->stop();  // no frames while nobody sees them
        } else if (windowState() & Qt::WindowMaximized) {
            source_->start();
        }
    });
}
