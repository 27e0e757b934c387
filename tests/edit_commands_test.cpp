// Crop, undo and the clipboard commands on the main window.
#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>

#include "app/DocumentState.h"
#include "canvas/CustomCanvas.h"
#include "document/Clipboard.h"
#include "menus/winImageViewerMenuBar.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

// Each pixel tells where it came from: red/green the low bits of x/y, blue their high bits.
QImage codedPicture(int w, int h) {
    // Blue holds bits 8 to 11 of x in its upper half and those of y in its lower half, so
    // positions are unique up to 4096 in each direction. Pixel (799, 599) becomes red 31, green 87
    // and blue 3 * 16 + 2 = 50.
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)));
    return picture;
}

// Reverses codedPicture: red 31 and blue 50 give x = 31 + 3 * 256 = 799. It is meaningful only for
// pixels copied unscaled, since blended ones would decode to a position that was never there.
QPoint origin(QRgb pixel) {
    return QPoint(qRed(pixel) | ((qBlue(pixel) >> 4) << 8),
                  qGreen(pixel) | ((qBlue(pixel) & 15) << 8));
}

using fixtures::filled;

// Counts how often a widget is made visible.
class ShowCounter : public QObject {
public:
    // Qt drops the filter when either object is destroyed, so a counter local to a test needs no
    // removal.
    explicit ShowCounter(QWidget* watched) { watched->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // ShowToParent is sent to a child widget when it is shown, even while its window is not on
        // screen, so this works without displaying the main window.
        if (event->type() == QEvent::ShowToParent) ++shown;
        // Returning false lets the event continue to the widget, so watching does not change its
        // behaviour.
        return false;
    }
};

class EditCommandsTest : public MainWindowFixture {
protected:
    // A picture loaded as Open would, shown at `slider` percent, scrolled by (sx, sy).
    void load(const QImage& picture, int slider = 100, int sx = 0, int sy = 0) {
        // The order counts: the slider is set before the scroll bars because a scroll bar clamps
        // its value to a range that depends on the zoomed size. The asserts catch an offset that
        // was clamped, though a failing one leaves just this helper and not the calling test.
        placePicture(picture);
        window->ShowTakenInPicture();
        window->ImageIsLoaded();
        window->sldZoom()->setValue(slider);
        window->hScrollbar()->setValue(sx);
        window->vScrollbar()->setValue(sy);
        ASSERT_EQ(doc().scrollOffsetX, sx);
        ASSERT_EQ(doc().scrollOffsetY, sy);
    }
    // Sets the selection straight in the document state, in view coordinates, without simulating a
    // mouse drag. Zoom and scroll are applied later by the command.
    void select(QRectF rect) { doc().mSelectedRect = rect; }
    bool choose(const char* item) { return window->chooseMenuItem(QLatin1String(item)); }

    // The size is kept or shown in several places, and the zoom in both slider and canvas.
    // Checking them together catches a command that replaces the picture but leaves one of them
    // behind.
    void expectShownAt100(QSize size) {
        EXPECT_EQ(window->picture().size(), size);
        EXPECT_EQ(window->imageSize().width(), size.width());
        EXPECT_EQ(window->imageSize().height(), size.height());
        EXPECT_EQ(window->lblHeightWidth()->text(),
                  QStringLiteral("Width: %1, Height: %2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(window->sldZoom()->value(), 100);
        EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 1.0);
    }
};

}  // namespace

TEST_F(EditCommandsTest, CropTakesTheSelectionAtZoomAndScroll) {
    struct Case {
        int slider, sx, sy;
        QRectF selection;
        QRect expected;
    };
    // Picture position is (view + scroll) / zoom, truncated. At 150 percent, 10 / 1.5 gives 6 and
    // 100 / 1.5 gives 66; at 200 percent, (50 + 100) / 2 = 75 and (30 + 40) / 2 = 35, with the
    // size halved to 150 x 100.
    const Case cases[] = {{150, 0, 0, {10, 10, 100, 100}, {6, 6, 66, 66}},
                          {200, 100, 40, {50, 30, 300, 200}, {75, 35, 150, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        const QImage original = codedPicture(800, 600);
        load(original, c.slider, c.sx, c.sy);
        select(c.selection);
        EXPECT_TRUE(choose("EditCropToSelection"));

        expectShownAt100(c.expected.size());
        const QImage& cropped = window->picture();
        // The corners prove which part was cut out, which size alone cannot. QRect's bottomRight
        // is the last pixel inside, so the first case ends at 6 + 66 - 1 = 71 on both axes,
        // matching pixel(width - 1, height - 1).
        EXPECT_EQ(origin(cropped.pixel(0, 0)), c.expected.topLeft());
        EXPECT_EQ(origin(cropped.pixel(cropped.width() - 1, cropped.height() - 1)),
                  c.expected.bottomRight());
        EXPECT_FALSE(doc().mSelectedRect.has_value());
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
        // Equal cache keys mean the undo picture shares the original's data and is not a copy of
        // it.
        EXPECT_EQ(window->undoPicture().cacheKey(), original.cacheKey());

        EXPECT_TRUE(choose("EditUndo"));
        expectShownAt100(QSize(800, 600));
        EXPECT_EQ(window->picture(), original);
    }
}

// After a drop the canvas zoom and the slider differ; the selection is where
// the canvas drew the picture, so the canvas zoom counts.
TEST_F(EditCommandsTest, SelectionFollowsTheCanvasZoomNotTheSlider) {
    load(codedPicture(400, 300), 100);
    // The slider stays at 100 while the canvas is at 2, so the two give different answers: by the
    // canvas the selection is 50 x 50 at (10, 10), by the slider it would be 100 x 100 at (20,
    // 20).
    window->Canvas1()->setZoomFactor(2.0);
    select({20, 20, 100, 100});
    choose("EditCopySelection");
    // Asserted, not just expected, because the pixel read on the next line needs a picture that is
    // not empty.
    ASSERT_EQ(ui->clipboard.size(), QSize(50, 50));
    EXPECT_EQ(origin(ui->clipboard.pixel(0, 0)), QPoint(10, 10));

    choose("EditCropToSelection");
    EXPECT_EQ(window->picture().size(), QSize(50, 50));
    EXPECT_EQ(origin(window->picture().pixel(0, 0)), QPoint(10, 10));
}

// The four selections are none at all, a click without a drag, one with negative width, and one
// starting at x 420, right of the 400-pixel picture.
TEST_F(EditCommandsTest, UnusableSelectionCropsAndCopiesNothing) {
    const std::optional<QRectF> selections[] = {std::nullopt, QRectF(30, 30, 0, 0),
                                                QRectF(100, 100, -60, 40), QRectF(420, 10, 50, 50)};
    load(codedPicture(400, 300));
    const QImage before = window->picture();
    // A recognisable undo picture is put in place first, so a command that saved an undo copy
    // before finding the selection unusable would change the key.
    placeUndoPicture(filled(5, 5, qRgb(1, 2, 3)));
    const qint64 undoKey = window->undoPicture().cacheKey();
    for (const auto& selection : selections) {
        SCOPED_TRACE(selection ? selection->width() : -1);
        doc().mSelectedRect = selection;
        choose("EditCropToSelection");
        choose("EditCopySelection");
        EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
        EXPECT_EQ(window->undoPicture().cacheKey(), undoKey);
        EXPECT_TRUE(ui->clipboard.isNull());
        EXPECT_TRUE(ui->messages.isEmpty());
    }
}

// Undo with nothing stored still counts as a handled menu item, hence the true result, but must
// leave the same picture object in place.
TEST_F(EditCommandsTest, UndoWithoutUndoCopyKeepsThePicture) {
    const QImage placeholder = window->picture();
    ASSERT_TRUE(window->undoPicture().isNull());
    EXPECT_TRUE(choose("EditUndo"));
    EXPECT_EQ(window->picture().cacheKey(), placeholder.cacheKey());
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(EditCommandsTest, TwoCropsThenUndoBringsBackTheFirstCropEachTime) {
    load(codedPicture(400, 300));
    select({10, 10, 200, 200});
    choose("EditCropToSelection");
    const QImage firstCrop = window->picture();
    select({5, 5, 50, 50});
    choose("EditCropToSelection");
    ASSERT_EQ(window->picture().size(), QSize(50, 50));
    // Undo restores without swapping: the second round must give the first crop again, not the 50
    // x 50 one and not the 400 x 300 original.
    for (int i = 0; i < 2; ++i) {
        choose("EditUndo");
        EXPECT_EQ(window->picture(), firstCrop);
        expectShownAt100(QSize(200, 200));
    }
}

TEST_F(EditCommandsTest, CopyImageAndCopySelectionLeaveTheDocumentAlone) {
    load(codedPicture(800, 600), 200, 100, 40);
    const QImage before = window->picture();
    choose("EditCopyImage");
    EXPECT_EQ(ui->clipboard, before);

    // With zoom 2 and scroll (100, 40) this covers 150 x 100 picture pixels from (75, 35), so the
    // last one is (75 + 149, 35 + 99) = (224, 134).
    select({50, 30, 300, 200});
    choose("EditCopySelection");
    ASSERT_EQ(ui->clipboard.size(), QSize(150, 100));
    EXPECT_EQ(origin(ui->clipboard.pixel(0, 0)), QPoint(75, 35));
    EXPECT_EQ(origin(ui->clipboard.pixel(149, 99)), QPoint(224, 134));
    EXPECT_TRUE(doc().mSelectedRect.has_value());
    // Copying only reads: same picture object, no undo copy, and selection and zoom left as they
    // were. Crop differs in clearing the selection and returning to 100 percent.
    EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    EXPECT_TRUE(window->undoPicture().isNull());
    EXPECT_EQ(window->sldZoom()->value(), 200);
}

TEST_F(EditCommandsTest, PasteImageBecomesAnUnsavedPastedDocument) {
    const QImage placeholder = window->picture();
    // Slider and selection start away from their defaults so the checks can tell a reset from a
    // value that was never touched: pasting returns the zoom to 100 but keeps the selection.
    window->sldZoom()->setValue(60);
    select({1, 2, 3, 4});
    ui->clipboard = codedPicture(1024, 768);
    EXPECT_TRUE(choose("EditPaste"));

    expectShownAt100(QSize(1024, 768));
    EXPECT_EQ(window->picture(), ui->clipboard);
    EXPECT_EQ(window->picture().format(), QImage::Format_ARGB32);
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = Pasted-Image.png");
    EXPECT_EQ(window->documentFile(), pastedImagePath());
    EXPECT_EQ(window->chosenFile(), pastedImagePath());
    EXPECT_TRUE(window->documentFile().endsWith("/Pasted-Image.png"));
    EXPECT_FALSE(window->documentFileIsOurs());
    EXPECT_TRUE(window->menuBarEntries()->EditUndo()->isEnabled());
    EXPECT_TRUE(window->menuBarEntries()->FileExporttoPDF()->isEnabled());
    EXPECT_TRUE(doc().mSelectedRect.has_value());

    choose("EditUndo");
    // Undo brings back the picture alone. The title still names the pasted image afterwards.
    EXPECT_EQ(window->picture().cacheKey(), placeholder.cacheKey());
    expectShownAt100(placeholder.size());
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = Pasted-Image.png");
}

TEST_F(EditCommandsTest, PasteWithoutClipboardPictureChangesNothing) {
    load(codedPicture(40, 30), 150);
    const QImage before = window->picture();
    // The clipboard is not empty here but holds text, which must be treated like having no
    // picture.
    ui->clipboardText = "just text";
    choose("EditPaste");
    EXPECT_EQ(ui->messages, QStringList{"No picture available on the clipboard."});
    EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer");
    EXPECT_TRUE(window->documentFile().isEmpty());
    EXPECT_EQ(window->sldZoom()->value(), 150);

    select({0, 0, 10, 10});
    // Pasting into a selection without a clipboard picture stays silent: the count remains at the
    // one message from the plain paste above.
    choose("EditPasteSelection");
    EXPECT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    EXPECT_TRUE(doc().mSelectedRect.has_value());
}

TEST_F(EditCommandsTest, PasteIntoSelectionDrawsFittedAndCanBeUndone) {
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0);
    load(filled(400, 300, white));
    const QImage before = window->picture();
    ui->clipboard = filled(200, 100, red);
    // The 200 x 100 picture is halved to fit the width of the 100 x 100 box, giving 100 x 50. The
    // 50 spare rows are split evenly, so it starts at row 20 + 25 = 45.
    select({10, 20, 100, 100});
    EXPECT_TRUE(choose("EditPasteSelection"));

    const QImage& after = window->picture();
    ASSERT_EQ(after.size(), QSize(400, 300));
    // Drawn 100 x 50 at (10, 45).
    for (QPoint p : {QPoint(10, 45), QPoint(109, 94), QPoint(60, 70)})
        EXPECT_EQ(after.pixel(p), red) << p.x() << "," << p.y();
    // These points lie one pixel beyond the left, right, top and bottom edges of columns 10 to 109
    // and rows 45 to 94, so a result off by one in position or size is caught.
    for (QPoint p : {QPoint(9, 60), QPoint(110, 60), QPoint(60, 44), QPoint(60, 95)})
        EXPECT_EQ(after.pixel(p), white) << p.x() << "," << p.y();
    EXPECT_FALSE(doc().mSelectedRect.has_value());
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_EQ(before.pixel(60, 70), white);  // the old picture object is untouched

    choose("EditUndo");
    EXPECT_EQ(window->picture().pixel(60, 70), white);
}

TEST_F(EditCommandsTest, CopyImageThenPasteImageMakesThePastedDocument) {
    load(codedPicture(64, 48));
    // The document starts with a file marked as ours, so the later checks show that pasting
    // replaces both the path and the mark.
    window->setDocumentFile(QStringLiteral("/pictures/photo.png"), true);
    const QImage before = window->picture();
    // Created after loading, so the count covers just the copy and the paste.
    ShowCounter working(window->lblWorking());
    choose("EditCopyImage");
    EXPECT_TRUE(choose("EditPaste"));

    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = Pasted-Image.png");
    EXPECT_EQ(window->documentFile(), pastedImagePath());
    EXPECT_FALSE(window->documentFileIsOurs());
    EXPECT_EQ(window->picture(), before);                        // the same pixels...
    EXPECT_NE(window->picture().cacheKey(), before.cacheKey());  // ...in a picture of its own
    EXPECT_EQ(window->undoPicture().cacheKey(), before.cacheKey());
    EXPECT_EQ(working.shown, 0);
}

TEST_F(EditCommandsTest, OnlyCropOfTheseEditCommandsShowsWorking) {
    load(codedPicture(100, 80));
    ShowCounter working(window->lblWorking());
    ui->clipboard = codedPicture(20, 10);
    select({10, 10, 40, 40});
    choose("EditPasteSelection");
    choose("EditPaste");
    ui->clipboard = QImage();
    choose("EditPaste");  // nothing on the clipboard
    EXPECT_EQ(working.shown, 0);
    // Needed again because pasting into the selection cleared it.
    select({10, 10, 40, 40});
    choose("EditCropToSelection");
    // The label is shown exactly once and hidden again by the time the command returns.
    EXPECT_EQ(working.shown, 1);
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}
