// What every parameter dialog with a preview promises, checked from its own
// table. A new dialog joins by adding its class to PreviewDialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "dialogs/adjust/winBlur.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winGainBias.h"
#include "dialogs/adjust/winSharpen.h"
#include "dialogs/bitone/winBitoneThreshold.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/effect_preview/winSepia.h"
#include "dialogs/geometry/winFreeRotation.h"
#include "support/Deadlines.h"
#include "support/MainWindowFixture.h"

namespace {

QImage varied(int w, int h) {
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, qRgba((x * 5) % 256, (y * 3) % 256, (x ^ y) % 256, 255 - x % 7));
    return p;
}

// Moves a control to the far end of its range, as a user would.
void moveToMaximum(QWidget* control) {
    if (auto* slider = qobject_cast<QSlider*>(control)) slider->setValue(slider->maximum());
    if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(!box->isChecked());
    if (auto* popup = qobject_cast<QComboBox*>(control)) popup->setCurrentIndex(popup->count() - 1);
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        const auto* validator = qobject_cast<const QDoubleValidator*>(field->validator());
        field->setText(QString::number(validator ? validator->top() : 1));
        emit field->editingFinished();
    }
}

template <class Dialog>
class PreviewDialogContract : public MainWindowFixture {
protected:
    using Params = typename Dialog::Params;
    void TearDown() override {
        DefaultInstance<Dialog>::destroy();
        MainWindowFixture::TearDown();
    }
    Dialog& openWith(const QImage& picture) {
        DefaultInstance<Dialog>::destroy();
        placePicture(picture);
        Dialog& dialog = DefaultInstance<Dialog>::get();
        dialog.waitForPreview();
        return dialog;
    }
    // Each row's stored value, in its control's units.
    std::vector<double> storedValues() {
        std::vector<double> values;
        for (const auto& row : Dialog::design().rows) values.push_back(row.read(stored<Params>()));
        return values;
    }
    std::vector<double> controlValues(const Dialog& dialog) {
        std::vector<double> values;
        for (int i = 0; i < dialog.controls().size(); ++i)
            values.push_back(dialog.controls().value(i));
        return values;
    }
    // A preview has arrived for the setting shown. What it looks like against
    // the result is the fidelity table's (tests/preview_fidelity_test.cpp).
    void expectPreviewShown(Dialog& dialog) {
        dialog.waitForPreview();
        EXPECT_FALSE(dialog.Canvas2()->picture().isNull());
        EXPECT_FALSE(dialog.Canvas2()->isPending());
    }
};

using PreviewDialogs =
    ::testing::Types<winBlur, winBrightContrast, winGainBias, winSharpen, winOilPaint,
                     winConvolutionFilter, winSepia, winBitoneThreshold, winFreeRotation>;
TYPED_TEST_SUITE(PreviewDialogContract, PreviewDialogs);

TYPED_TEST(PreviewDialogContract, OpensAsItsTableSaysAndPreviewsEachSetting) {
    const auto& design = TypeParam::design();
    const std::vector<double> storedBefore = this->storedValues();
    TypeParam& dialog = this->openWith(varied(640, 480));
    EXPECT_EQ(dialog.windowTitle(), "Vexlo Image Viewer" + design.titleSuffix);
    EXPECT_EQ(dialog.minimumSize(), design.size);
    EXPECT_EQ(dialog.maximumSize(), design.size);
    EXPECT_FALSE(dialog.isVisible());  // the command shows it modally
    // No minimise box: minimised, the modal dialog would hide the only window
    // that takes input.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    for (size_t i = 0; i < design.rows.size(); ++i) {
        const double opening = design.opening == Opening::AtStoredValues
                                   ? storedBefore[i]
                                   : design.rows[i].control.initial;
        EXPECT_EQ(dialog.controls().value(int(i)), opening)
            << design.rows[i].control.name.toStdString();
    }
    EXPECT_EQ(dialog.previewSource().size(), dialog.previewSize({640, 480}));
    if (dialog.Canvas1()) {  // a dialog may show the preview alone
        EXPECT_EQ(dialog.Canvas1()->picture().size(),
                  PreviewDialogBase::fitToCanvas({640, 480}, design.before.size()));
    }
    this->expectPreviewShown(dialog);
    for (const auto& row : design.rows) {
        moveToMaximum(dialog.template findChild<QWidget*>(row.control.name));
        this->expectPreviewShown(dialog);
    }
}

TYPED_TEST(PreviewDialogContract, EachWayOutReportsThroughModalResultAndTheStore) {
    const auto& design = TypeParam::design();
    for (const char* how : {"ok", "cancel", "escape", "close"}) {
        const std::vector<double> beforeOpening = this->storedValues();
        TypeParam& dialog = this->openWith(varied(50, 40));
        const std::vector<double> afterOpening = this->storedValues();
        if (design.handBack == HandBack::AtOk) {
            EXPECT_EQ(afterOpening, beforeOpening) << how;
        }
        this->window->setModalResult(7);  // left by someone else
        dialog.show();
        for (const auto& row : design.rows)
            moveToMaximum(dialog.template findChild<QWidget*>(row.control.name));
        const std::vector<double> shown = this->controlValues(dialog);
        const std::string way = how;
        if (way == "ok") dialog.btnOK()->click();
        if (way == "cancel") dialog.btnCancel()->click();
        if (way == "escape") {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &esc);
        }
        if (way == "close") dialog.close();
        EXPECT_EQ(this->window->modalResult(), way == "ok" ? 1 : 0) << how;
        if (way == "ok") {
            EXPECT_EQ(this->storedValues(), shown) << how;
        } else if (design.handBack != HandBack::AtOpeningEveryPreviewAndOk) {
            EXPECT_EQ(this->storedValues(), afterOpening) << how;
        }
        EXPECT_EQ(DefaultInstance<TypeParam>::existing(), nullptr) << how;
    }
}

TYPED_TEST(PreviewDialogContract, WithoutAPictureTheCanvasesStayEmptyAndOkStillHandsBack) {
    TypeParam& dialog = this->openWith(QImage());
    for (const auto& row : TypeParam::design().rows)
        moveToMaximum(dialog.template findChild<QWidget*>(row.control.name));
    if (dialog.Canvas1()) {
        EXPECT_TRUE(dialog.Canvas1()->picture().isNull());
    }
    EXPECT_TRUE(dialog.Canvas2()->picture().isNull());
    const std::vector<double> shown = this->controlValues(dialog);
    dialog.btnOK()->click();
    EXPECT_EQ(this->window->modalResult(), 1);
    EXPECT_EQ(this->storedValues(), shown);
}

// Previews held at the test's gates, one gate per blur radius: the test says
// which computation goes on when, so each order of events is forced, not
// sampled. Every wait here ends by a deadline, generous for a busy machine,
// and a stuck preview fails the test instead of hanging it.
class PreviewGates {
public:
    // Closes every gate for a new case, once no preview of the last one is
    // inside a gate or still running: one that openAll() woke but that has not
    // yet left pass() would find its gate closed again and stay there, held
    // but no longer counted. False when the previews did not end in time.
    [[nodiscard]] bool holdAll() {
        if (!previewThreads().waitForDone(kDeadlineMs)) return false;
        const std::lock_guard lock(mutex_);
        holdAll_ = true;
        opened_.clear();
        started_ = waiting_ = 0;
        finished_.clear();
        return true;
    }
    void open(int radius) {
        const std::lock_guard lock(mutex_);
        opened_.insert(radius);
        changed_.notify_all();
    }
    void openAll() {
        const std::lock_guard lock(mutex_);
        holdAll_ = false;
        changed_.notify_all();
    }
    // The preview of `radius` waits here until its gate is open; one held past
    // the deadline fails the test and goes on.
    void pass(int radius) {
        std::unique_lock lock(mutex_);
        ++started_;
        ++waiting_;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::milliseconds(kDeadlineMs),
                               [&] { return !holdAll_ || opened_.count(radius); }))
            ADD_FAILURE() << "the preview of radius " << radius
                          << " was held at its gate for two minutes, never opened";
        --waiting_;
    }
    // Whether `count` previews came to be held at their gates.
    [[nodiscard]] bool awaitHeld(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(kDeadlineMs),
                                 [&] { return waiting_ == count; });
    }
    void finish(int radius) {
        const std::lock_guard lock(mutex_);
        finished_.push_back(radius);
    }
    // Whether every preview thread but those held at a gate came to be idle
    // within a minute; events are not processed, so the notices of previews
    // that ended meanwhile wait.
    [[nodiscard]] bool settle() {
        return fixtures::becomesTrue(
            [this] {
                const std::lock_guard lock(mutex_);
                return previewThreads().activeThreadCount() == waiting_;
            },
            kSettleMs);
    }
    int started() {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<int> finished() {
        const std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    static QThreadPool& previewThreads() { return PreviewDialogBase::previewThreads(); }
    // A settle that fails ends before a gate's own deadline lets its preview go.
    static constexpr int kDeadlineMs = fixtures::kDeadlineMs, kSettleMs = kDeadlineMs / 2;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdAll_ = false;
    std::set<int> opened_;
    int started_ = 0, waiting_ = 0;
    std::vector<int> finished_;
};
PreviewGates gates;

class SlowBlurDialog : public ParameterDialog<imaging::operations::Blur> {
public:
    SlowBlurDialog() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design() {
        static const PreviewDialogDesign<Params> d = [] {
            PreviewDialogDesign<Params> d = winBlur::design();
            d.work = PreviewWork::Background;
            d.preview = [](const QImage& reduced, const Params& params) {
                gates.pass(int(params.radius));
                QImage blurred = imaging::operations::apply(reduced, params);
                gates.finish(int(params.radius));
                return blurred;
            };
            return d;
        }();
        return d;
    }
    QSlider* slRadius() const { return control<QSlider>(QStringLiteral("slRadius")); }
};

class BackgroundPreviewTest : public MainWindowFixture {
protected:
    void TearDown() override {
        gates.openAll();
        DefaultInstance<SlowBlurDialog>::destroy();
        MainWindowFixture::TearDown();
    }
    QImage blurred(SlowBlurDialog& dialog, int radius) {
        return imaging::operations::apply(dialog.previewSource(),
                                          imaging::operations::Blur{double(radius)});
    }
};

TEST_F(BackgroundPreviewTest, SettingsPassedOverWhileOthersRunAreNeverComputed) {
    ASSERT_TRUE(gates.holdAll()) << "the previews of an earlier test did not end";
    placePicture(varied(200, 100));
    SlowBlurDialog& dialog = DefaultInstance<SlowBlurDialog>::get();  // radius 30, held
    for (int radius = 1; radius <= 20; ++radius) dialog.slRadius()->setValue(radius);
    gates.openAll();
    dialog.waitForPreview();
    QApplication::processEvents();
    // Those that were running stop at their next chunk; of the 18 that never
    // had a thread none starts.
    EXPECT_EQ(gates.finished(), std::vector<int>{20});
    EXPECT_LE(gates.started(), 3);
    EXPECT_EQ(dialog.Canvas2()->picture(), blurred(dialog, 20));
    EXPECT_FALSE(dialog.Canvas2()->isPending());
}

// Whatever order the previews end in, and however late their notices come, the
// canvas ends on the last setting.
TEST_F(BackgroundPreviewTest, TheCanvasEndsOnTheLastSettingWhateverOrderPreviewsEndIn) {
    enum Step { Set, Open, Settle };
    struct Case {
        const char* name;
        std::vector<std::pair<Step, int>> steps;
    };
    const Case cases[] = {
        {"the older ends after the newer", {{Set, 5}, {Set, 6}, {Open, 6}, {Settle, 0}, {Open, 5}}},
        {"the older ends first", {{Set, 5}, {Set, 6}, {Open, 5}, {Settle, 0}, {Open, 6}}},
        // One ends, its notice not yet come, while a newer one is asked for.
        {"a newer one asked for before the ended one's notice",
         {{Set, 5}, {Set, 6}, {Open, 5}, {Settle, 0}, {Set, 7}}},
        {"asked for again and again",
         {{Set, 5}, {Set, 6}, {Set, 7}, {Open, 6}, {Settle, 0}, {Set, 8}, {Open, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gates.holdAll()) << "the previews of the case before did not end";
        placePicture(varied(200, 100));
        DefaultInstance<SlowBlurDialog>::destroy();
        SlowBlurDialog& dialog = DefaultInstance<SlowBlurDialog>::get();
        gates.open(30);
        ASSERT_TRUE(gates.settle()) << "the opening's preview did not settle";
        QApplication::processEvents();  // the opening's preview has arrived
        int last = 30;
        for (const auto& [step, radius] : c.steps) {
            if (step == Set) dialog.slRadius()->setValue(last = radius);
            if (step == Open) gates.open(radius);
            if (step == Settle) {
                ASSERT_TRUE(gates.settle()) << "the previews did not settle after radius " << last;
            }
        }
        gates.openAll();
        dialog.waitForPreview();
        QApplication::processEvents();  // any late notice
        EXPECT_EQ(dialog.Canvas2()->picture(), blurred(dialog, last)) << c.name;
        EXPECT_FALSE(dialog.Canvas2()->isPending()) << c.name;
    }
}

// Closing never waits for a preview: the one computing is told to stop, ends
// on its own copies at its next chunk, and its result reaches no dialog.
TEST_F(BackgroundPreviewTest, ClosingWhileAPreviewComputesIsSafe) {
    ASSERT_TRUE(gates.holdAll()) << "the previews of an earlier test did not end";
    placePicture(varied(200, 100));
    SlowBlurDialog& dialog = DefaultInstance<SlowBlurDialog>::get();
    // Both previews computing, held at their gates: closed before a thread
    // took them, they would end at once and a closing that waits would pass.
    ASSERT_TRUE(gates.awaitHeld(1)) << "the first preview did not reach its gate";
    dialog.slRadius()->setValue(5);
    ASSERT_TRUE(gates.awaitHeld(2)) << "the second preview did not reach its gate";
    std::promise<void> closed;
    std::atomic<bool> closingWaited{false};
    std::thread watchdog([done = closed.get_future(), &closingWaited] {
        // A closing that waits for the held previews is let go after a
        // minute: none that does not wait takes that long, however busy the machine.
        if (done.wait_for(std::chrono::minutes(1)) == std::future_status::timeout)
            closingWaited = true;
        gates.openAll();
    });
    DefaultInstance<SlowBlurDialog>::destroy();
    closed.set_value();
    watchdog.join();
    EXPECT_FALSE(closingWaited) << "the closing waited for the previews";
    ASSERT_TRUE(PreviewDialogBase::previewThreads().waitForDone(fixtures::kDeadlineMs))
        << "the stopped previews did not end in two minutes";
    QApplication::processEvents();                    // a late notice finds no dialog
    EXPECT_EQ(gates.finished(), std::vector<int>{});  // both stopped at their next chunk
    EXPECT_EQ(DefaultInstance<SlowBlurDialog>::existing(), nullptr);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

}  // namespace
