#include "app/winImageViewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>

#include "app/DefaultInstance.h"
#include "app/DocumentState.h"
#include "app/ExceptionGuard.h"
#include "app/ModalWindowGuard.h"
#include "app/ParameterStore.h"
#include "app/WorkingStatus.h"
#include "canvas/CustomCanvas.h"
#include "canvas/ViewMapping.h"
#include "dialogs/charts/winLineChart.h"
#include "document/DocumentFiles.h"
#include "imaging/operations/Bitone.h"
#include "menus/MenuHandlerTable.h"
#include "menus/winImageViewerMenuBar.h"

namespace {

constexpr QSize kDesignContent(870, 658);
constexpr QSize kSmallestContent(678, 64);

// Design font sizes are pixel sizes: the controls were laid out for them.
QFont boldFont(int pixelSize) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRgb color,
                  int pixelSize, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(boldFont(pixelSize));
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
    return label;
}

// The white start-up picture with its two-line red prompt.
QImage makePlaceholder(QSize size) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(0xFF, 0xFF, 0xFF));
    QPainter painter(&picture);
    painter.setPen(QColor(0xFF, 0x00, 0x00));
    QFont font = painter.font();
    font.setPixelSize(30);
    painter.setFont(font);
    const double h = picture.height();
    painter.drawText(QPointF(20, h * 0.5), QStringLiteral("Load an image or"));
    painter.drawText(QPointF(20, h * 0.5 + 30), QStringLiteral("drag-n-drop an image here."));
    return picture;
}

// A menu item as the progress strip names it: its caption, after its submenu's
// ("Despeckle Large: Level 4 (Largest)").
QString captionOf(const QAction* item) {
    if (item == nullptr) return QString();
    QString caption = item->text();
    const auto* menu = qobject_cast<const QMenu*>(item->parent());
    if (menu != nullptr && qobject_cast<const QMenu*>(menu->parent()) != nullptr)
        caption = menu->title() + QStringLiteral(": ") + caption;
    return caption.remove(QLatin1Char('&'));
}

}  // namespace

winImageViewer& mainWindow() {
    return DefaultInstance<winImageViewer>::get();
}

namespace {
// The other windows find the main window through ViewerHost, without its header.
const bool kProvidesViewerHost = provideViewerHost(
    {[]() -> ViewerHost& { return mainWindow(); },
     []() -> ViewerHost* { return DefaultInstance<winImageViewer>::existing(); }});
}  // namespace

winImageViewer::winImageViewer()
    : doc_(std::make_unique<DocumentState>()),
      parameters_(std::make_unique<ParameterStore>()),
      anchors_(kDesignContent),
      menuHandlers_(std::make_unique<MenuHandlerTable>()),
      commandLine_(QCoreApplication::arguments()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer"));

    menuBar_ = new winImageViewerMenuBar(this);
    setMenuBar(menuBar_);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setMinimumSize(kSmallestContent);
    content_->resize(kDesignContent);
    setCentralWidget(content_);
    createControls();
    content_->installEventFilter(this);
    qApp->installEventFilter(new ModalWindowGuard(this));

    AddMenuHandlers(*this, *menuHandlers_);
    addAnnotationCommands(*menuHandlers_, *this);
    connect(menuBar_, &winImageViewerMenuBar::commandChosen, this,
            [this](const QString& name, int index) { chooseMenuItem(name, index); });

    resize(kDesignContent.width(), kDesignContent.height() + menuBar_->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

winImageViewer::~winImageViewer() = default;

void winImageViewer::createControls() {
    using E = AnchoredControls;
    QWidget* c = content_;

    sldZoom_ = new QSlider(Qt::Horizontal, c);
    sldZoom_->setObjectName(QStringLiteral("sldZoom"));
    // The canvas takes no zoom below 20 %, so the slider offers none.
    sldZoom_->setRange(20, 500);
    sldZoom_->setValue(100);
    sldZoom_->setSingleStep(1);
    sldZoom_->setPageStep(20);
    sldZoom_->setTracking(true);
    anchors_.add(sldZoom_, {63, 3, 529, 28}, E::Left | E::Top | E::Right);

    lblZoom_ = makeLabel(c, QStringLiteral("lblZoom"), QStringLiteral("100%"), 0x000000, 12,
                         Qt::AlignLeft);
    anchors_.add(lblZoom_, {604, 0, 36, 20}, E::Top | E::Right);

    btnSet1to1_ = new QPushButton(QStringLiteral("Set to 100%"), c);
    btnSet1to1_->setObjectName(QStringLiteral("btnSet1to1"));
    btnSet1to1_->setFont(boldFont(12));
    btnSet1to1_->setAutoDefault(false);
    btnSet1to1_->setFocusPolicy(Qt::NoFocus);
    anchors_.add(btnSet1to1_, {652, 2, 80, 22}, E::Top | E::Right);

    lblWorking_ = makeLabel(c, QStringLiteral("lblWorking"), QStringLiteral("Working"), 0xFF0000,
                            15, Qt::AlignHCenter);
    lblWorking_->setVisible(false);
    anchors_.add(lblWorking_, {798, 633, 66, 20}, E::Right | E::Bottom);

    Canvas1_ = new CustomCanvas(*doc_, c);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->MaxZoom = 40.0;
    anchors_.add(Canvas1_, {0, 32, 850, 585}, E::Left | E::Top | E::Right | E::Bottom);
    Canvas1_->onDropObject = [this](QDropEvent* e) { Canvas1_DropObject(e); };
    Canvas1_->onMouseMove = [this](int x, int y) { Canvas1_MouseMove(x, y); };
    Canvas1_->onMouseWheel = [this](int x, int y, int dx, int dy) {
        return Canvas1_MouseWheel(x, y, dx, dy);
    };
    Canvas1_->onMouseEnter = [this] { Canvas1_MouseEnter(); };
    Canvas1_->onMouseExit = [this] { Canvas1_MouseExit(); };
    Canvas1_->mouseMode = [this] { return mouseMode(); };
    Canvas1_->scrollBars = [this] {
        return CustomCanvas::ScrollBars{hScrollbar_->value(), vScrollbar_->value(),
                                        hScrollbar_->maximum(), vScrollbar_->maximum()};
    };
    Canvas1_->setScrollBars = [this](int64_t x, int64_t y) {
        hScrollbar_->setValue(int(x));
        vScrollbar_->setValue(int(y));
    };
    Canvas1_->onPickRow = [this](int64_t row) {
        GetScanLine(row);
        winLineChart::ShowPick();
    };
    Canvas1_->onPickColumn = [this](int64_t column) {
        GetScanColumn(column);
        winLineChart::ShowPick();
    };

    lblStatusLine_ =
        makeLabel(c, QStringLiteral("lblStatusLine"), QStringLiteral("Pixel Position X = , Y = "),
                  0x000000, 12, Qt::AlignLeft);
    anchors_.add(lblStatusLine_, {8, 637, 342, 20}, E::Left | E::Right | E::Bottom);

    auto makeScrollbar = [c](Qt::Orientation orientation, const QString& name) {
        auto* bar = new QScrollBar(orientation, c);
        bar->setObjectName(name);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(20);
        bar->setTracking(false);  // report the value when the thumb is released
        bar->setFocusPolicy(Qt::StrongFocus);
        return bar;
    };
    hScrollbar_ = makeScrollbar(Qt::Horizontal, QStringLiteral("hScrollbar"));
    anchors_.add(hScrollbar_, {0, 617, 850, 17}, E::Left | E::Right | E::Bottom);
    vScrollbar_ = makeScrollbar(Qt::Vertical, QStringLiteral("vScrollbar"));
    anchors_.add(vScrollbar_, {849, 32, 17, 582}, E::Top | E::Right | E::Bottom);

    lblZoomTitle_ = makeLabel(c, QStringLiteral("lblZoomTitle"), QStringLiteral("Zoom:"), 0x000000,
                              12, Qt::AlignRight);
    anchors_.add(lblZoomTitle_, {10, 0, 41, 20}, E::Left | E::Top);

    popMouseAction_ = new QComboBox(c);
    popMouseAction_->setObjectName(QStringLiteral("popMouseAction"));
    // Bold would cut "Crosshairs Only" in the popup's design width.
    QFont popupFont = boldFont(12);
    popupFont.setBold(false);
    popMouseAction_->setFont(popupFont);
    popMouseAction_->addItems({QStringLiteral("Drag"), QStringLiteral("Select"),
                               QStringLiteral("Crosshairs Only"), QStringLiteral("Draw Ruler"),
                               QStringLiteral("Draw Protractor"), QStringLiteral("Get Pixel Row"),
                               QStringLiteral("Get Pixel Column")});
    popMouseAction_->setCurrentIndex(2);
    popMouseAction_->setFocusPolicy(Qt::NoFocus);
    anchors_.add(popMouseAction_, {744, 2, 120, 22}, E::Top | E::Right);

    lblAnnotationColor_ =
        makeLabel(c, QStringLiteral("lblAnnotationColor"), QStringLiteral("Annotation Color = Red"),
                  0x000000, 12, Qt::AlignLeft);
    anchors_.add(lblAnnotationColor_, {591, 637, 195, 20}, E::Right | E::Bottom);

    lblHeightWidth_ = makeLabel(c, QStringLiteral("lblHeightWidth"),
                                QStringLiteral("Width:  Height:"), 0x000000, 12, Qt::AlignLeft);
    anchors_.add(lblHeightWidth_, {362, 637, 217, 20}, E::Right | E::Bottom);

    // The design widths were made for another system font: a caption that needs
    // more room in the font in use gets it rather than being cut.
    anchors_.fitRowToContent({lblZoomTitle_}, sldZoom_, {popMouseAction_, btnSet1to1_, lblZoom_});
    anchors_.fitRowToContent({}, lblStatusLine_,
                             {lblWorking_, lblAnnotationColor_, lblHeightWidth_});
    anchors_.relayout(kDesignContent);

    // While long work runs: over the status row, up to the Working label.
    workingStatus_ = new WorkingStatus(c);
    anchors_.add(workingStatus_, {8, 634, lblWorking_->x() - 20, 24},
                 E::Left | E::Right | E::Bottom);
    anchors_.relayout(kDesignContent);

    // Tab visits the slider and the two scrollbars only.
    sldZoom_->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(sldZoom_, hScrollbar_);
    setTabOrder(hScrollbar_, vScrollbar_);

    // The overlay belongs to the mode: show the new mode's at once, not at the next repaint.
    connect(popMouseAction_, &QComboBox::currentIndexChanged, Canvas1_,
            [this] { Canvas1_->update(); });
    connect(sldZoom_, &QSlider::valueChanged, this,
            [this] { runGuarded([this] { sldZoom_ValueChanged(); }); });
    connect(btnSet1to1_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnSet1to1_Pressed(); }); });
    connect(hScrollbar_, &QScrollBar::valueChanged, this,
            [this] { runGuarded([this] { hScrollbar_ValueChanged(); }); });
    connect(vScrollbar_, &QScrollBar::valueChanged, this,
            [this] { runGuarded([this] { vScrollbar_ValueChanged(); }); });
}

QAction* winImageViewer::menuEntry(const QString& name) const {
    return menuBar_->Lookup(name);
}

bool winImageViewer::chooseMenuItem(const QString& itemName, int index) {
    bool handled = false;
    runAsCommand(captionOf(menuEntry(itemName)),
                 [&] { handled = menuHandlers_->dispatch(itemName, index); });
    return handled;
}

bool winImageViewer::runAsCommand(const QString& caption, const std::function<void()>& command) {
    // One command at a time: what is chosen while work runs, or while a command
    // waits on its dialog (an action triggered by assistive technology or
    // another program), is refused.
    if (workingStatus_->isRunning() || commandsRunning_ > 0) return false;
    workingStatus_->setCaption(caption);
    ++commandsRunning_;
    runGuarded(command);
    --commandsRunning_;
    workingStatus_->setCaption(QString());
    if (commandsRunning_ == 0 && destroyWhenCommandsEnd_) deleteLater();
    return true;
}

int winImageViewer::mouseMode() const {
    return popMouseAction_->currentIndex();
}

// --- Command enabling and the Working indicator ---

namespace {
const char* const kPictureDependentItems[] = {
    "FileSave",  "FileSaveAs",         "FileExporttoPDF", "FileReload",
    "FilePrint", "EditPasteSelection", "EditCopyImage",   "EditCopySelection",
    "EditUndo",  "EditCropToSelection"};
}

void winImageViewer::ImageIsLoaded() {
    for (const char* name : kPictureDependentItems) {
        if (QAction* item = menuEntry(QLatin1String(name))) item->setEnabled(true);
    }
}

void winImageViewer::ImageIsNotLoaded() {
    for (const char* name : kPictureDependentItems) {
        if (QAction* item = menuEntry(QLatin1String(name))) item->setEnabled(false);
    }
}

void winImageViewer::WorkingOn() {
    lblWorking_->setVisible(true);
    repaint();
    lblWorking_->repaint();
}

void winImageViewer::WorkingOff() {
    lblWorking_->setVisible(false);
    repaint();
}

// --- The document, as ViewerHost hands it out ---

const QImage& winImageViewer::picture() const {
    return doc_->mypict;
}

const QImage& winImageViewer::undoPicture() const {
    return doc_->UndoMypict;
}

QImage& winImageViewer::levelsResult() {
    return doc_->HistoResult;
}

QString& winImageViewer::chosenFile() {
    return doc_->f;
}

const QString& winImageViewer::documentFile() const {
    return doc_->OriginalFile;
}

bool winImageViewer::documentFileIsOurs() const {
    return doc_->OriginalFileIsOurs;
}

void winImageViewer::setDocumentFile(const QString& file, bool ours) {
    doc_->OriginalFile = file;
    doc_->OriginalFileIsOurs = ours;
}

const QString& winImageViewer::titleBase() const {
    return doc_->WindowTitles;
}

QSize winImageViewer::imageSize() const {
    return QSize(int(doc_->ImageWidth), int(doc_->ImageHeight));
}

void winImageViewer::showImageSize(QSize size) {
    doc_->ImageWidth = size.width();
    doc_->ImageHeight = size.height();
    ShowImageSize();
}

int64_t winImageViewer::modalResult() const {
    return doc_->ModalResult;
}

void winImageViewer::setModalResult(int64_t result) {
    doc_->ModalResult = result;
}

double winImageViewer::zoom() const {
    return Canvas1_->ZoomFactor();
}

ViewMapping winImageViewer::viewMapping() const {
    return Canvas1_->mapping();
}

void winImageViewer::updateCanvas() {
    Canvas1_->update();
}

// --- Redisplay helpers ---

void winImageViewer::ChangePicture(const QImage& picture, const PictureChange& change) {
    switch (change.undo) {
        case PictureChange::Undo::SnapshotOld:
            // The old picture object becomes the undo copy: whoever made the new
            // picture made new pixels, so nothing writes into the old ones.
            doc_->UndoMypict = doc_->mypict;
            break;
        case PictureChange::Undo::Drop:
            doc_->UndoMypict = QImage();
            break;
        case PictureChange::Undo::Keep:
            break;
    }
    doc_->mypict = picture;
    if (change.view == PictureChange::View::FullSize) {
        ShowTakenInPicture();
        return;
    }
    doc_->ImageWidth = doc_->mypict.width();
    doc_->ImageHeight = doc_->mypict.height();
    ShowImageSize();
    Redisplay(change.zoom);
}

void winImageViewer::Redisplay(double zoom) {
    Canvas1_->Pic(doc_->mypict);
    Canvas1_->setZoomFactor(zoom);
    UpdateScrollbars();
    Canvas1_->update();
}

void winImageViewer::ShowTakenInPicture() {
    doc_->ImageWidth = doc_->mypict.width();
    doc_->ImageHeight = doc_->mypict.height();
    ShowImageSize();
    Canvas1_->Pic(doc_->mypict);
    if (sldZoom_->value() == 100) {
        sldZoom_ValueChanged();  // the slider would not report an unchanged value
    } else {
        sldZoom_->setValue(100);
    }
    UpdateScrollbars();
    Canvas1_->update();
}

void winImageViewer::ShowImageSize() {
    lblHeightWidth_->setText(
        QStringLiteral("Width: %1, Height: %2").arg(doc_->ImageWidth).arg(doc_->ImageHeight));
}

void winImageViewer::ShowAnnotationColor(const QString& name) {
    lblAnnotationColor_->setText(QStringLiteral("Annotation Color = ") + name);
    Canvas1_->update();
}

// --- Window events ---

void winImageViewer::Event_Opening() {
    parameters_->get<imaging::operations::Bitone>().Threshhold = 50;
    doc_->WindowTitles = QStringLiteral("Vexlo Image Viewer");
    setWindowTitle(doc_->WindowTitles);
    ChangePicture(makePlaceholder(Canvas1_->size()), {});
    ImageIsNotLoaded();
    for (QAction* item : {menuBar_->FileScanImageWindows(), menuBar_->FileCameraCapture(),
                          menuBar_->UntitledSeparator9(), menuBar_->FilePrint()}) {
        if (item) item->setVisible(true);
    }
    // Last, the picture named on the command line: from the event loop, once
    // the window shows, so that one slow to read (a PostScript page) opens under
    // the working status as File > Open's does, not before the window appears.
    QMetaObject::invokeMethod(this, &winImageViewer::openCommandLineFile, Qt::QueuedConnection);
}

void winImageViewer::openCommandLineFile() {
    runAsCommand(captionOf(menuEntry(QStringLiteral("FileLoad"))), [this] { CommandLineLoad(); });
}

void winImageViewer::Canvas1_DropObject(QDropEvent* event) {
    dropOnViewer(*this, event);
}

void winImageViewer::CommandLineLoad() {
    loadCommandLine(*this, commandLine_);
}

void winImageViewer::Event_Resizing() {
    UpdateScrollbars();
    Canvas1_->update();
}

bool winImageViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        anchors_.relayout(content_->size());
        runGuarded([this] { Event_Resizing(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void winImageViewer::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program; nothing is asked or saved. A
    // close while work runs comes here once the work has ended (WorkingStatus).
    // A close while a command waits on a dialog (a session manager's, say) ends
    // the dialog's wait as the program's end does, but the command still runs on
    // below it: the window goes once the command has returned, and the command,
    // finding the window closed, takes nothing.
    if (commandsRunning_ > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        destroyWhenCommandsEnd_ = true;
    }
    event->accept();
    QCoreApplication::exit(0);
}
