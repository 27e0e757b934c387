#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/AnchoredControls.h"
#include "app/ViewerHost.h"

class QAction;
class QComboBox;
class QDropEvent;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class CustomCanvas;
class MenuHandlerTable;
class winImageViewerMenuBar;
class ParameterStore;
class WorkingStatus;
struct DocumentState;

// The main window: owns the document (DocumentState), shows it on the canvas with
// the zoom row, scrollbars and status labels, and is the target of every menu
// command. The commands' handlers (NAME_Action) live with their subsystems, in
// the *MenuHandlers.cpp files, each of which registers its own in the
// MenuHandlerTable: adding a command recompiles that file, not the window.
// Everything outside app/ reaches it as a ViewerHost.
class winImageViewer : public QMainWindow, public ViewerHost {
    Q_OBJECT
public:
    winImageViewer();
    ~winImageViewer() override;

    // --- ViewerHost: the document ---
    const QImage& picture() const override;
    void ChangePicture(const QImage& picture, const PictureChange& change) override;
    const QImage& undoPicture() const override;
    QImage& levelsResult() override;
    QString& chosenFile() override;
    const QString& documentFile() const override;
    bool documentFileIsOurs() const override;
    void setDocumentFile(const QString& file, bool ours) override;
    const QString& titleBase() const override;
    QSize imageSize() const override;
    void showImageSize(QSize size) override;
    DocumentState& doc() override { return *doc_; }
    const DocumentState& doc() const override { return *doc_; }
    ParameterStore& parameters() override { return *parameters_; }
    int64_t modalResult() const override;
    void setModalResult(int64_t result) override;

    // --- ViewerHost: the window ---
    QWidget& hostWidget() override { return *this; }
    void setTitle(const QString& title) override { setWindowTitle(title); }
    double zoom() const override;
    ViewMapping viewMapping() const override;
    void updateCanvas() override;

    // --- Controls, named as in the design ---
    QSlider* sldZoom() const { return sldZoom_; }
    QLabel* lblZoom() const { return lblZoom_; }
    QPushButton* btnSet1to1() const { return btnSet1to1_; }
    QLabel* lblWorking() const { return lblWorking_; }
    CustomCanvas* Canvas1() const { return Canvas1_; }
    QLabel* lblStatusLine() const { return lblStatusLine_; }
    QScrollBar* hScrollbar() const { return hScrollbar_; }
    QScrollBar* vScrollbar() const { return vScrollbar_; }
    QLabel* lblZoomTitle() const { return lblZoomTitle_; }
    QComboBox* popMouseAction() const { return popMouseAction_; }
    QLabel* lblAnnotationColor() const { return lblAnnotationColor_; }
    QLabel* lblHeightWidth() const { return lblHeightWidth_; }
    QWidget* contentArea() const { return content_; }
    WorkingStatus* workingStatus() const override { return workingStatus_; }

    // --- Menu bar and its entries by name ---
    winImageViewerMenuBar* menuBarEntries() const { return menuBar_; }
    // The entry of that name (menuBarEntries() has one accessor per entry).
    QAction* menuEntry(const QString& name) const;  // nullptr when there is none

    // The handlers registered under "_" + item name + "_Action".
    const MenuHandlerTable& menuHandlers() const { return *menuHandlers_; }
    // Runs the handler of a menu item as choosing the item would; false when
    // there is none, or when work under way refuses the choice.
    bool chooseMenuItem(const QString& itemName, int index = -1);

    // --- Command enabling and the Working indicator ---
    void ImageIsLoaded() override;
    void ImageIsNotLoaded();
    void WorkingOn() override;
    void WorkingOff() override;

    // --- Zoom, scrolling, pointer and profiles (canvas subsystem) ---
    void UpdateScrollbars() override;
    void sldZoom_ValueChanged();
    void btnSet1to1_Pressed();
    bool Canvas1_MouseWheel(int x, int y, int deltaX, int deltaY);
    void Canvas1_MouseMove(int x, int y);
    void Canvas1_MouseEnter() {}
    void Canvas1_MouseExit();
    void hScrollbar_ValueChanged();
    void vScrollbar_ValueChanged();
    void GetScanLine(int64_t row);
    void GetScanColumn(int64_t column);
    int mouseMode() const override;  // popMouseAction's row

    // --- Drops and the command line (picture files subsystem) ---
    void Canvas1_DropObject(QDropEvent* event);
    // Opens the file named on the command line now (the opening leaves it to
    // openCommandLineFile, once the window shows).
    void CommandLineLoad();
    void setCommandLine(const QStringList& arguments) { commandLine_ = arguments; }
    const QStringList& commandLine() const { return commandLine_; }

    // Shows the current picture again after a command changed it, keeping `zoom`.
    void Redisplay(double zoom);
    // Shows a picture just taken in (opened, pasted, dropped, captured...): its size
    // in ImageWidth/ImageHeight and the size label, the canvas picture, zoom back
    // to 100% through the slider, scrollbar ranges, repaint. Title and menu
    // enabling are the caller's.
    void ShowTakenInPicture();
    // "Width: W, Height: H" from ImageWidth / ImageHeight.
    void ShowImageSize();
    // "Annotation Color = " + the colour's name, and a repaint so a ruler or
    // protractor on screen takes the colour at once (AnnotationColor is set).
    void ShowAnnotationColor(const QString& name);

    // --- Window events ---
    void Event_Opening();
    bool designVisible() const { return true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Runs `command` as a menu command runs (chooseMenuItem): refused, returning
    // false, while work runs or another command waits; `caption` names it on the
    // working status.
    bool runAsCommand(const QString& caption, const std::function<void()>& command);
    // The opening's last step, run from the event loop: CommandLineLoad as File >
    // Open's command.
    void openCommandLineFile();
    void Event_Resizing();

    std::unique_ptr<DocumentState> doc_;
    std::unique_ptr<ParameterStore> parameters_;
    AnchoredControls anchors_;
    QWidget* content_ = nullptr;
    winImageViewerMenuBar* menuBar_ = nullptr;
    std::unique_ptr<MenuHandlerTable> menuHandlers_;
    QStringList commandLine_;

    QSlider* sldZoom_ = nullptr;
    QLabel* lblZoom_ = nullptr;
    QPushButton* btnSet1to1_ = nullptr;
    QLabel* lblWorking_ = nullptr;
    CustomCanvas* Canvas1_ = nullptr;
    QLabel* lblStatusLine_ = nullptr;
    QScrollBar* hScrollbar_ = nullptr;
    QScrollBar* vScrollbar_ = nullptr;
    QLabel* lblZoomTitle_ = nullptr;
    QComboBox* popMouseAction_ = nullptr;
    QLabel* lblAnnotationColor_ = nullptr;
    QLabel* lblHeightWidth_ = nullptr;
    WorkingStatus* workingStatus_ = nullptr;
    // Menu commands on the stack: a close meanwhile destroys the window only
    // once the outermost has returned (a dialog's wait still uses it).
    int commandsRunning_ = 0;
    bool destroyWhenCommandsEnd_ = false;
};

// The main window's default instance.
winImageViewer& mainWindow();

// The Annotation menu's handlers: they work on the canvas, so they take the
// window itself and are registered by it.
void addAnnotationCommands(MenuHandlerTable& table, winImageViewer& window);
