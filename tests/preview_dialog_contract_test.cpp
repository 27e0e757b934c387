// What every parameter dialog with a preview promises, checked from its own
// table. A new dialog joins by adding its class to PreviewDialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "dialogs/adjust/winBlur.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winGainBias.h"
#include "dialogs/adjust/winSharpen.h"
#include "dialogs/bitone/winBitoneThreshold.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/effect_preview/winSepia.h"
#include "dialogs/geometry/winFreeRotation.h"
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
    // The operation on the reduced copy, or on the whole picture reduced as
    // the left canvas is.
    void expectPreviewIsTheOperation(Dialog& dialog) {
        dialog.waitForPreview();
        QImage expected;
        if (Dialog::design().work == PreviewWork::WholePicture) {
            const QImage result =
                Dialog::previewOf(Dialog::design(), window->picture(), dialog.currentParameters());
            expected =
                PreviewDialogBase::reducedCopy(result, dialog.resultPreviewSize(result.size()));
        } else {
            expected = Dialog::previewOf(Dialog::design(), dialog.previewSource(),
                                         dialog.previewParameters());
        }
        EXPECT_EQ(dialog.Canvas2()->picture(), expected);
        EXPECT_FALSE(dialog.Canvas2()->isPending());
    }
};

using PreviewDialogs =
    ::testing::Types<winBlur, winBrightContrast, winGainBias, winSharpen, winOilPaint,
                     winConvolutionFilter, winSepia, winBitoneThreshold, winFreeRotation>;
TYPED_TEST_SUITE(PreviewDialogContract, PreviewDialogs);

TYPED_TEST(PreviewDialogContract, OpensAsItsTableSaysWithTheOperationAsPreview) {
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
    this->expectPreviewIsTheOperation(dialog);
    for (const auto& row : design.rows) {
        moveToMaximum(dialog.template findChild<QWidget*>(row.control.name));
        this->expectPreviewIsTheOperation(dialog);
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

// A preview slower than a frame runs off the user-interface thread and only
// the latest setting is computed once the running one is done.
std::atomic<int> slowPreviews{0};
std::shared_future<void> slowGate;

class SlowBlurDialog : public ParameterDialog<imaging::operations::Blur> {
public:
    SlowBlurDialog() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design() {
        static const PreviewDialogDesign<Params> d = [] {
            PreviewDialogDesign<Params> d = winBlur::design();
            d.work = PreviewWork::Background;
            d.preview = [](const QImage& reduced, const Params& params) {
                slowGate.wait();
                ++slowPreviews;
                return imaging::operations::apply(reduced, params);
            };
            return d;
        }();
        return d;
    }
    QSlider* slRadius() const { return control<QSlider>(QStringLiteral("slRadius")); }
};

using BackgroundPreviewTest = MainWindowFixture;

TEST_F(BackgroundPreviewTest, OnlyTheLatestSettingIsComputedAfterTheRunningOne) {
    std::promise<void> gate;
    slowGate = gate.get_future().share();
    slowPreviews = 0;
    placePicture(varied(200, 100));
    SlowBlurDialog& dialog =
        DefaultInstance<SlowBlurDialog>::get();  // first preview waits at the gate
    for (int radius = 1; radius <= 20; ++radius) dialog.slRadius()->setValue(radius);
    gate.set_value();
    dialog.waitForPreview();
    EXPECT_EQ(slowPreviews.load(), 2);
    EXPECT_EQ(dialog.Canvas2()->picture(),
              imaging::operations::apply(dialog.previewSource(), imaging::operations::Blur{20}));
    DefaultInstance<SlowBlurDialog>::destroy();
}

TEST_F(BackgroundPreviewTest, ClosingWhileAPreviewComputesIsSafe) {
    std::promise<void> gate;
    slowGate = gate.get_future().share();
    placePicture(varied(200, 100));
    SlowBlurDialog& dialog = DefaultInstance<SlowBlurDialog>::get();
    dialog.slRadius()->setValue(5);
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.set_value();
    });
    DefaultInstance<SlowBlurDialog>::destroy();  // waits for the running preview
    opener.join();
    QApplication::processEvents();  // a late notice finds no dialog
    EXPECT_EQ(DefaultInstance<SlowBlurDialog>::existing(), nullptr);
}

}  // namespace
