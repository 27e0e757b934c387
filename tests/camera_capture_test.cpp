/*
 * Runs the camera capture window from its menu entry to the picture that lands in the main window.
 * A fake video source replaces the hardware: the shared log tells it which devices exist and
 * whether connecting fails, and records what the window did with it. Each capture() opens a window
 * and lets a lambda act as the user, who selects a device, connects, receives pushed frames and
 * takes or cancels. Two tests at the end step outside this, one with Qt Multimedia's real device
 * list and one with plain rectangle arithmetic.
 */
#include <QAccessible>
#include <QAction>
#include <QCameraDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include "acquire/AcquireDevices.h"
#include "acquire/VideoPreview.h"
#include "acquire/winCameraCapture.h"
#include "support/FakeVideoSource.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

class CameraCapture : public MainWindowFixture {
protected:
    // The device list is read when the window opens, so a test may still change log.devices before
    // it calls capture().
    void SetUp() override {
        MainWindowFixture::SetUp();
        log.devices = {{QStringLiteral("Front Camera"), QStringLiteral("cam-0")},
                       {QStringLiteral("USB Video"), QStringLiteral("cam-1")}};
        // The window's side owns the source through the unique_ptr. The raw pointer kept here only
        // lets a test push frames, and it dangles once the source is destroyed.
        stored<AcquireDevices>().makeVideoSource = [this] {
            auto source = std::make_unique<FakeVideoSource>(log);
            source_ = source.get();
            return source;
        };
    }
    void TearDown() override {
        DefaultInstance<winCameraCapture>::destroy();
        MainWindowFixture::TearDown();
    }
    // Runs Camera Capture with `drive` standing in for the user.
    void capture(std::function<void(winCameraCapture&)> drive) {
        // Runs where the modal loop would. The cast to a reference throws if the command opens
        // some other dialog, and result() is read after drive, so it carries what the last click
        // left.
        ui->onModal = [drive](QDialog& dialog) {
            auto& camera = dynamic_cast<winCameraCapture&>(dialog);
            drive(camera);
            return dialog.result();
        };
        window->chooseMenuItem(QStringLiteral("FileCameraCapture"));
    }
    // Making a row current also selects it, as a click on the list would.
    void select(winCameraCapture& camera, int row) {
        camera.List()->setCurrentItem(camera.List()->topLevelItem(row));
    }

    // A member of the fixture, so it outlives the source that works on it; tests read alive after
    // the window has closed.
    FakeCameraLog log;
    FakeVideoSource* source_ = nullptr;  // valid while the camera window is open
};

TEST_F(CameraCapture, OpensWithTheDevicesListedAndOnlyCancelEnabled) {
    capture([](winCameraCapture& camera) {
        EXPECT_EQ(camera.windowTitle(), QStringLiteral("Vexlo Image Viewer - Camera Capture"));
        EXPECT_EQ(camera.size(), QSize(851, 434));
        EXPECT_EQ(camera.List()->headerItem()->text(0), QStringLiteral("Name"));
        // An ASSERT inside the lambda leaves the lambda only, so checks placed after capture()
        // still run.
        ASSERT_EQ(camera.List()->topLevelItemCount(), 2);
        EXPECT_EQ(camera.List()->topLevelItem(0)->text(0), QStringLiteral("Front Camera"));
        EXPECT_EQ(camera.List()->topLevelItem(1)->text(0), QStringLiteral("USB Video"));
        EXPECT_TRUE(camera.List()->selectedItems().isEmpty());
        EXPECT_FALSE(camera.ConnectButton()->isEnabled());
        EXPECT_FALSE(camera.btnGetPicture()->isEnabled());
        EXPECT_TRUE(camera.btnCancel()->isEnabled());
        EXPECT_TRUE(camera.Canvas1()->text().isEmpty());
        for (Qt::WindowType box : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                   Qt::WindowCloseButtonHint})
            EXPECT_TRUE(camera.windowFlags() & box) << box;
        for (QPushButton* button : {camera.btnGetPicture(), camera.btnCancel()})
            EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus);
        // Taller and wider: the list grows down, the video area only sideways,
        // the buttons follow their corners.
        camera.show();
        // The window grows by 149 x 166 from 851 x 434. The list gains the 166 in height, the
        // video area only the 149 in width. It is shown first because Qt holds back resize events
        // for a hidden widget.
        camera.resize(1000, 600);
        EXPECT_EQ(camera.Canvas1()->geometry(), QRect(271, 14, 709, 366));
        EXPECT_EQ(camera.List()->geometry(), QRect(20, 14, 239, 532));
        EXPECT_EQ(camera.ConnectButton()->geometry(), QRect(20, 558, 239, 29));
        EXPECT_EQ(camera.btnGetPicture()->geometry(), QRect(895, 558, 85, 29));
        EXPECT_EQ(camera.btnCancel()->geometry(), QRect(823, 558, 60, 29));
        camera.btnCancel()->click();
    });
}

TEST_F(CameraCapture, ConnectFollowsTheSelectionAndGetPictureWaitsForAFrame) {
    const QImage before = window->picture();
    const QImage frame = fixtures::pattern(64, 48);
    capture([&](winCameraCapture& camera) {
        // The second row, so that a connect which ignored the selection and took the first device
        // would be noticed.
        select(camera, 1);
        EXPECT_TRUE(camera.ConnectButton()->isEnabled());
        // clearSelection leaves the current item as it is, so this shows that the button goes by
        // the selection and not by the current row.
        camera.List()->clearSelection();
        EXPECT_FALSE(camera.ConnectButton()->isEnabled());
        select(camera, 1);
        camera.ConnectButton()->click();
        EXPECT_EQ(log.connectedId, QStringLiteral("cam-1"));
        EXPECT_TRUE(camera.btnGetPicture()->isEnabled());
        camera.List()->clearSelection();
        EXPECT_TRUE(camera.btnGetPicture()->isEnabled());  // stays once connected

        // No frame yet: a message, and the window stays open.
        camera.btnGetPicture()->click();
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_TRUE(ui->messages.first().startsWith(QStringLiteral("No picture has come")));
        EXPECT_EQ(DefaultInstance<winCameraCapture>::existing(), &camera);

        // The frame reaches the preview at once, and the next click on Get Picture takes that same
        // frame.
        source_->push(frame);
        EXPECT_EQ(camera.Canvas1()->frame(), frame);
        camera.btnGetPicture()->click();
    });
    EXPECT_EQ(window->picture(), frame);
    // The picture shown before is kept for undo, as with any other change of picture.
    EXPECT_EQ(window->undoPicture(), before);
    EXPECT_EQ(window->imageSize().width(), 64);
    EXPECT_EQ(window->imageSize().height(), 48);
    EXPECT_EQ(window->lblHeightWidth()->text(), QStringLiteral("Width: 64, Height: 48"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexlo Image Viewer - Image Name = Camera"));
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_TRUE(window->menuEntry(QStringLiteral("FileSave"))->isEnabled());
    EXPECT_TRUE(window->menuEntry(QStringLiteral("EditUndo"))->isEnabled());
    EXPECT_FALSE(log.alive);  // the capture is let go when the window closes
}

TEST_F(CameraCapture, AFrameHasNoFileSoSaveNeverOverwritesTheFileShownBefore) {
    // Names an earlier file as the document's own. If the capture kept that name, FileSave would
    // have a place to write to and would not ask.
    window->setDocumentFile(QStringLiteral("/nonexistent/earlier.png"), true);
    capture([&](winCameraCapture& camera) {
        select(camera, 0);
        camera.ConnectButton()->click();
        source_->push(fixtures::pattern(8, 6));
        camera.btnGetPicture()->click();
    });
    EXPECT_TRUE(window->documentFile().isEmpty());
    window->chooseMenuItem(QStringLiteral("FileSave"));
    EXPECT_EQ(ui->saveCaptions.size(), 1);  // asks where, the chooser cancelled
}

TEST_F(CameraCapture, CancelAndTheCloseBoxLeaveThePictureAsItWas) {
    for (const bool closeBox : {false, true}) {
        const QImage before = window->picture();
        const QString title = window->windowTitle();
        capture([&](winCameraCapture& camera) {
            select(camera, 0);
            camera.ConnectButton()->click();
            // With a frame already there, leaving the window has something to discard; without one
            // the test would prove little.
            source_->push(fixtures::pattern(8, 6));
            if (closeBox) {
                camera.show();  // the close box is on the window on screen
                camera.close();
            } else {
                camera.btnCancel()->click();
            }
        });
        EXPECT_EQ(window->modalResult(), 0);
        // Equal cache keys mean the very same image data, which is stricter than equal pixels: a
        // replaced or rewritten copy would have another key.
        EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_FALSE(window->lblWorking()->isVisible());
        EXPECT_FALSE(log.alive);
        EXPECT_TRUE(ui->messages.isEmpty());
    }
}

TEST_F(CameraCapture, NoDevicesSaysSoAndAFailingDeviceGivesAMessage) {
    // An empty list is a normal state, told in the video area and not through a message box.
    log.devices.clear();
    capture([](winCameraCapture& camera) {
        EXPECT_EQ(camera.List()->topLevelItemCount(), 0);
        EXPECT_EQ(camera.Canvas1()->text(), QStringLiteral("No camera was found."));
        // Read out by assistive technology as it is shown.
        QAccessibleInterface* read =
            QAccessible::queryAccessibleInterface(camera.Canvas1()->message());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("No camera was found."));
        // isVisibleTo asks whether the label would be seen if the window were shown, so it works
        // although the window never comes on screen here.
        EXPECT_TRUE(camera.Canvas1()->message()->isVisibleTo(&camera));
        EXPECT_FALSE(camera.ConnectButton()->isEnabled());
        camera.btnCancel()->click();
    });

    log.devices = {{QStringLiteral("Busy Camera"), QStringLiteral("cam-9")}};
    log.connectFails = true;
    // The device is listed but refuses the connection. Get Picture has to stay disabled, and the
    // reason arrives as one message.
    const QImage before = window->picture();
    capture([&](winCameraCapture& camera) {
        select(camera, 0);
        camera.ConnectButton()->click();
        EXPECT_FALSE(camera.btnGetPicture()->isEnabled());
        camera.btnCancel()->click();
    });
    EXPECT_EQ(ui->messages, QStringList{QStringLiteral("The camera is busy.")});
    EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
}

TEST_F(CameraCapture, MinimisingStopsThePreviewAndMaximisingRunsItAgain) {
    capture([&](winCameraCapture& camera) {
        select(camera, 0);
        camera.ConnectButton()->click();
        camera.setWindowState(Qt::WindowMinimized);
        EXPECT_EQ(log.stops, 1);
        camera.setWindowState(Qt::WindowNoState);
        // Connecting has not counted as a start, so starts holds restarts only, and going back to
        // the normal size must add none.
        EXPECT_EQ(log.starts, 0);  // restoring leaves it stopped
        camera.setWindowState(Qt::WindowMaximized);
        EXPECT_EQ(log.starts, 1);
        camera.btnCancel()->click();
    });
}

TEST_F(CameraCapture, ListsTheSystemsOwnDevicesThroughQtMultimedia) {
    stored<AcquireDevices>().makeVideoSource = nullptr;  // the real source
    QStringList expected;
    // What the machine has is asked at run time, so the test holds with or without a camera
    // attached. The text in the video area must appear exactly when this list is empty.
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        expected << device.description();
    capture([&](winCameraCapture& camera) {
        QStringList rows;
        for (int i = 0; i < camera.List()->topLevelItemCount(); ++i)
            rows << camera.List()->topLevelItem(i)->text(0);
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(camera.Canvas1()->text().isEmpty(), !expected.isEmpty());
        camera.btnCancel()->click();
    });
}

TEST(VideoWindowRect, ScalesTheCanvasToDevicePixelsTruncated) {
    const QRect canvas(271, 14, 560, 366);
    // 271 * 1.5 = 406.5 becomes 406. At 1.25 the values 338.75, 17.5 and 457.5 become 338, 17 and
    // 457, where rounding would give 339, 18 and 458.
    EXPECT_EQ(videoWindowRect(canvas, 1.5), QRect(406, 21, 840, 549));
    EXPECT_EQ(videoWindowRect(canvas, 1.25), QRect(338, 17, 700, 457));
    EXPECT_EQ(videoWindowRect(canvas, 1.0), canvas);
}

}  // namespace
