// Image commands built on our effects kit and on GraphicsMagick. Each one is a
// dialog step (or none) and a pure picture-to-picture step, run by the frame.
// A command whose dialog does not exist yet runs its operation with the
// parameters stored for it; its dialog plugs in as `dialogCommand<winX>()`.
#include "app/winImageViewer.h"
#include "commands/CommandFrame.h"
#include "dialogs/adjust/winBlur.h"
#include "imaging/MagickBridge.h"
#include "imaging/effects/Effects.h"
#include "imaging/operations/AddBorder.h"
#include "imaging/operations/Bitone.h"
#include "imaging/operations/BrightnessContrast.h"
#include "imaging/operations/ConvolutionFilter.h"
#include "imaging/operations/FreeRotation.h"
#include "imaging/operations/GainBias.h"
#include "imaging/operations/OilPaint.h"
#include "imaging/operations/Resize.h"
#include "imaging/operations/Sepia.h"
#include "imaging/operations/Sharpen.h"

namespace fx = imaging::effects;
namespace ops = imaging::operations;

namespace {

// A command whose work is one parameterless effect of the kit.
template <class Effect>
ImageCommand effectCommand() {
    ImageCommand command;
    command.apply = [](const QImage& current, winImageViewer&) {
        return fx::apply(current, Effect{});
    };
    return command;
}

// A command whose work is a short GraphicsMagick sequence on the picture.
template <class Operation>
ImageCommand magickCommand(Operation operation) {
    ImageCommand command;
    command.apply = [operation](const QImage& current, winImageViewer&) {
        return imaging::withMagick(current, operation);
    };
    return command;
}

}  // namespace

// --- Operations with parameters ---

bool winImageViewer::ImageBlur_Action() {
    return runImageCommand(*this, dialogCommand<winBlur>());
}

bool winImageViewer::ImageBiasGain_Action() {
    return runImageCommand(*this, operationCommand<ops::GainBias>());
}

bool winImageViewer::ImageBrightnessandContrast_Action() {
    return runImageCommand(*this, operationCommand<ops::BrightnessContrast>());
}

bool winImageViewer::ImageConvolutionFilter_Action() {
    return runImageCommand(*this, operationCommand<ops::ConvolutionFilter>());
}

bool winImageViewer::ImageOilPainting_Action() {
    return runImageCommand(*this, operationCommand<ops::OilPaint>());
}

bool winImageViewer::ImageSepia_Action() {
    return runImageCommand(*this, operationCommand<ops::Sepia>());
}

bool winImageViewer::ImageSharpen_Action() {
    ImageCommand command = operationCommand<ops::Sharpen>();
    command.needsPictureBeforeDialog = true;
    return runImageCommand(*this, command);
}

bool winImageViewer::ImageResize_Action() {
    ImageCommand command;
    command.apply = [](const QImage& current, winImageViewer& window) {
        // The target size is the document's, as the resize dialog leaves it.
        ops::Resize params = window.parameters().get<ops::Resize>();
        params.width = window.doc().ImageWidth;
        params.height = window.doc().ImageHeight;
        return ops::apply(current, params);
    };
    return runImageCommand(*this, command);
}

bool winImageViewer::RotateFreeRotation_Action() {
    return runImageCommand(*this, operationCommand<ops::FreeRotation>());
}

bool winImageViewer::ImageAddBorder_Action() {
    return runImageCommand(*this, operationCommand<ops::AddBorder>());
}

bool winImageViewer::ImageBitone_Action(int) {
    return runImageCommand(*this, operationCommand<ops::Bitone>());
}

// --- Parameterless effects of the kit ---

bool winImageViewer::ImageContrastStretch_Action() {
    return runImageCommand(*this, effectCommand<fx::ContrastStretch>());
}

bool winImageViewer::ImageEqualize_Action() {
    return runImageCommand(*this, effectCommand<fx::Equalize>());
}

// --- GraphicsMagick one-step commands ---

namespace {
ImageCommand medianCommand(double radius) {
    return magickCommand([radius](Magick::Image& image) { image.medianFilter(radius); });
}
ImageCommand edgeCommand(double radius) {
    return magickCommand([radius](Magick::Image& image) { image.edge(radius); });
}
}  // namespace

bool winImageViewer::DespeckleLargeLevel1_Action() {
    return runImageCommand(*this, medianCommand(2.0));
}
bool winImageViewer::DespeckleLargeLevel2_Action() {
    return runImageCommand(*this, medianCommand(3.0));
}
bool winImageViewer::DespeckleLargeLevel3_Action() {
    return runImageCommand(*this, medianCommand(4.0));
}
bool winImageViewer::DespeckleLargeLevel4_Action() {
    return runImageCommand(*this, medianCommand(5.0));
}
bool winImageViewer::EdgeEnhancementLow_Action() {
    return runImageCommand(*this, edgeCommand(1.0));
}
bool winImageViewer::EdgeEnhancementMedium_Action() {
    return runImageCommand(*this, edgeCommand(2.0));
}
bool winImageViewer::EdgeEnhancementHigh_Action() {
    return runImageCommand(*this, edgeCommand(3.0));
}

bool winImageViewer::ImageDespeckle_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i) { i.despeckle(); }));
}

bool winImageViewer::ImageEmboss_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i) { i.emboss(0.0, 1.0); }));
}

bool winImageViewer::ImageEnhance_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i) { i.enhance(); }));
}

bool winImageViewer::ImageNormalize_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i) { i.normalize(); }));
}

bool winImageViewer::ImageGrayScale_Action() {
    return runImageCommand(*this,
                           magickCommand([](Magick::Image& i) { i.modulate(100.0, 0.0, 100.0); }));
}

bool winImageViewer::ImageNegative_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i) { i.negate(false); }));
}

bool winImageViewer::ImageHorizontalFlip_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i) { i.flop(); }));
}

bool winImageViewer::ImageVerticalFlip_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i) { i.flip(); }));
}

// --- Rotation by right angles ---

namespace {
ImageCommand rotateCommand(double degrees) {
    // A positive angle turns clockwise as the picture is shown.
    return magickCommand([degrees](Magick::Image& image) { image.rotate(degrees); });
}
}  // namespace

bool winImageViewer::Rotate90Deg_Action() {
    return runImageCommand(*this, rotateCommand(90.0));
}
bool winImageViewer::Rotate180Deg_Action() {
    return runImageCommand(*this, rotateCommand(180.0));
}
bool winImageViewer::Rotate270Deg_Action() {
    return runImageCommand(*this, rotateCommand(270.0));
}
