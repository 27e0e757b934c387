// Image commands built on our effects kit and the operations of imaging/. Each
// one is a dialog step (or none) and a pure picture-to-picture step, run by the
// frame.
// A command whose dialog does not exist yet runs its operation with the
// parameters stored for it; its dialog plugs in as `dialogCommand<winX>()`.
#include "app/ViewerHost.h"
#include "commands/CommandFrame.h"
#include "dialogs/adjust/winBlur.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winGainBias.h"
#include "dialogs/adjust/winSharpen.h"
#include "dialogs/bitone/winBitoneThreshold.h"
#include "dialogs/border/winBorderSettings.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/effect_preview/winSepia.h"
#include "dialogs/geometry/winFreeRotation.h"
#include "dialogs/geometry/winResize.h"
#include "imaging/EdgeEnhance.h"
#include "imaging/NormalizeLevels.h"
#include "imaging/QuickCommands.h"
#include "imaging/effects/Effects.h"
#include "imaging/operations/AddBorder.h"
#include "imaging/operations/Bitone.h"
#include "imaging/operations/BrightnessContrast.h"
#include "imaging/operations/ConvolutionFilter.h"
#include "imaging/operations/Despeckle.h"
#include "imaging/operations/Emboss.h"
#include "imaging/operations/Enhance.h"
#include "imaging/operations/GainBias.h"
#include "imaging/operations/MedianFilter.h"
#include "imaging/operations/OilPaint.h"
#include "imaging/operations/Sepia.h"
#include "imaging/operations/Sharpen.h"
#include "menus/MenuHandlerTable.h"

namespace fx = imaging::effects;
namespace ops = imaging::operations;

namespace {

// A command whose work is one parameterless effect of the kit.
template <class Effect>
ImageCommand effectCommand() {
    // Effect serves only to pick the kit's apply by type, with a default-constructed value. The
    // progress is not passed on, so these effects report no steps.
    return workCommand(
        [](const QImage& current, imaging::Progress*) { return fx::apply(current, Effect{}); });
}

// A command whose work is one of our own picture functions.
ImageCommand pictureCommand(std::function<QImage(const QImage&)> work) {
    // The function is copied into the work, because the parameter is gone by the time the frame
    // runs the command. The progress is dropped here as well, since the function has no argument
    // for it.
    return workCommand([work](const QImage& current, imaging::Progress*) { return work(current); });
}

// A command whose work is one operation of imaging/ with fixed parameters.
template <class Params>
ImageCommand fixedOperationCommand(Params params) {
    // The parameters are fixed when the command is built and captured by value, whereas
    // operationCommand reads the stored ones in prepare, after the dialog. Going through
    // applyOperation lets an operation with steps still receive the progress.
    return workCommand([params](const QImage& picture, imaging::Progress* progress) {
        return applyOperation(picture, params, progress);
    });
}

}  // namespace

// --- Operations with parameters ---

static bool ImageBlur_Action(ViewerHost& window) {
    // askDialog lets the command go on only when the modal result is nonzero. prepare then copies
    // the stored winBlur::Params on the interface thread, and the work uses that copy, so it never
    // reads the parameter store from the other thread. The other dialog commands below take the
    // same path.
    return runImageCommand(window, dialogCommand<winBlur>());
}

static bool ImageBiasGain_Action(ViewerHost& window) {
    return runImageCommand(window, dialogCommand<winGainBias>());
}

static bool ImageBrightnessandContrast_Action(ViewerHost& window) {
    return runImageCommand(window, dialogCommand<winBrightContrast>());
}

static bool ImageConvolutionFilter_Action(ViewerHost& window) {
    return runImageCommand(window, dialogCommand<winConvolutionFilter>());
}

static bool ImageOilPainting_Action(ViewerHost& window) {
    return runImageCommand(window, dialogCommand<winOilPaint>());
}

static bool ImageSepia_Action(ViewerHost& window) {
    return runImageCommand(window, dialogCommand<winSepia>());
}

static bool ImageSharpen_Action(ViewerHost& window) {
    // The command is held in a variable so that the flag can be set before the frame reads it.
    ImageCommand command = dialogCommand<winSharpen>();
    // Without a picture the message comes at once, and the dialog is not opened. The frame still
    // tests again after the dialog.
    command.needsPictureBeforeDialog = true;
    return runImageCommand(window, command);
}

static bool ImageResize_Action(ViewerHost& window) {
    // The frame limits growth, not size as such. Widening a picture from 20000 to 40000 pixels
    // fails, as 40000 is above both 32767 and the old width; narrowing one from 50000 to 40000
    // passes, as the width did not grow.
    return runImageCommand(window, dialogCommand<winResize>());
}

static bool RotateFreeRotation_Action(ViewerHost& window) {
    return runImageCommand(window, dialogCommand<winFreeRotation>());
}

static bool ImageAddBorder_Action(ViewerHost& window) {
    return runImageCommand(window, dialogCommand<winBorderSettings>());
}

// The extra int gives this handler another signature than its neighbours, and addItem has to
// accept both. The value is ignored: the dialog and the stored parameters alone decide the result.
static bool ImageBitone_Action(ViewerHost& window, int) {
    return runImageCommand(window, dialogCommand<winBitoneThreshold>());
}

// --- Parameterless effects of the kit ---

static bool ImageContrastStretch_Action(ViewerHost& window) {
    // With no askParameters set, the frame goes straight to its picture test and then to the work,
    // so there is no cancel step. The same holds for each command below.
    return runImageCommand(window, effectCommand<fx::ContrastStretch>());
}

static bool ImageEqualize_Action(ViewerHost& window) {
    return runImageCommand(window, effectCommand<fx::Equalize>());
}

// --- One-step filters ---

namespace {
ImageCommand medianCommand(double radius) {
    // The radius travels inside the MedianFilter value, so choosing a level neither reads nor
    // changes parameters stored in the window.
    return fixedOperationCommand(ops::MedianFilter{radius});
}
ImageCommand edgeCommand(double radius) {
    // pictureCommand wants a function of the picture alone, so the lambda binds the radius. It is
    // captured by value because the work runs after this function has returned.
    return pictureCommand([radius](const QImage& p) { return imaging::edgeEnhance(p, radius); });
}
}  // namespace

static bool DespeckleLargeLevel1_Action(ViewerHost& window) {
    // The radius is the level plus one: level 1 uses 2.0 and level 4 uses 5.0. Keep the four
    // handlers in step when changing one.
    return runImageCommand(window, medianCommand(2.0));
}
static bool DespeckleLargeLevel2_Action(ViewerHost& window) {
    return runImageCommand(window, medianCommand(3.0));
}
static bool DespeckleLargeLevel3_Action(ViewerHost& window) {
    return runImageCommand(window, medianCommand(4.0));
}
static bool DespeckleLargeLevel4_Action(ViewerHost& window) {
    return runImageCommand(window, medianCommand(5.0));
}
static bool EdgeEnhancementLow_Action(ViewerHost& window) {
    // Here the radius starts at 1.0 for low and rises by one per step, to 3.0 for high.
    return runImageCommand(window, edgeCommand(1.0));
}
static bool EdgeEnhancementMedium_Action(ViewerHost& window) {
    return runImageCommand(window, edgeCommand(2.0));
}
static bool EdgeEnhancementHigh_Action(ViewerHost& window) {
    return runImageCommand(window, edgeCommand(3.0));
}

static bool ImageDespeckle_Action(ViewerHost& window) {
    // This is an operation of its own, not a further level of the median filter above. The braces
    // give the type's default values, so parameters stored in the window play no part; Emboss and
    // Enhance below work alike.
    return runImageCommand(window, fixedOperationCommand(ops::Despeckle{}));
}

static bool ImageEmboss_Action(ViewerHost& window) {
    return runImageCommand(window, fixedOperationCommand(ops::Emboss{}));
}

static bool ImageEnhance_Action(ViewerHost& window) {
    return runImageCommand(window, fixedOperationCommand(ops::Enhance{}));
}

static bool ImageNormalize_Action(ViewerHost& window) {
    // The function's name converts directly to std::function, which works only while it has a
    // single overload taking just the picture. With a second overload or an added parameter, even
    // a defaulted one, this needs a lambda as in edgeCommand.
    return runImageCommand(window, pictureCommand(imaging::normalizeLevels));
}

static bool ImageGrayScale_Action(ViewerHost& window) {
    return runImageCommand(window, pictureCommand(imaging::greyByLightness));
}

static bool ImageNegative_Action(ViewerHost& window) {
    return runImageCommand(window, effectCommand<fx::Invert>());
}

static bool ImageHorizontalFlip_Action(ViewerHost& window) {
    return runImageCommand(window, pictureCommand(imaging::flipHorizontal));
}

static bool ImageVerticalFlip_Action(ViewerHost& window) {
    return runImageCommand(window, pictureCommand(imaging::flipVertical));
}

// --- Rotation by right angles ---

namespace {
// An odd number of turns swaps width and height, which matters to the frame's size limit. A 40000
// x 1000 picture turned once becomes 1000 x 40000, and its height is now above both 32767 and the
// old height, so it is refused; turned twice it keeps its sides and passes.
ImageCommand rotateCommand(int quarterTurns) {
    // Clockwise as the picture is shown.
    return pictureCommand(
        [quarterTurns](const QImage& p) { return imaging::rotateQuarterTurns(p, quarterTurns); });
}
}  // namespace

static bool Rotate90Deg_Action(ViewerHost& window) {
    return runImageCommand(window, rotateCommand(1));
}
static bool Rotate180Deg_Action(ViewerHost& window) {
    return runImageCommand(window, rotateCommand(2));
}
static bool Rotate270Deg_Action(ViewerHost& window) {
    // Three clockwise quarter turns equal one anticlockwise, so no negative count is needed.
    return runImageCommand(window, rotateCommand(3));
}

// Ties each item name to its handler. The handlers are static, so this function is their only way
// out of the file: a new one stays unreachable until it gets a line here. The names are separate
// strings, so renaming a handler does not change its item.
void addImageCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("ImageBlur"), window, ImageBlur_Action);
    table.addItem(QStringLiteral("ImageBiasGain"), window, ImageBiasGain_Action);
    table.addItem(QStringLiteral("ImageBrightnessandContrast"), window,
                  ImageBrightnessandContrast_Action);
    table.addItem(QStringLiteral("ImageConvolutionFilter"), window, ImageConvolutionFilter_Action);
    table.addItem(QStringLiteral("ImageOilPainting"), window, ImageOilPainting_Action);
    table.addItem(QStringLiteral("ImageSepia"), window, ImageSepia_Action);
    table.addItem(QStringLiteral("ImageSharpen"), window, ImageSharpen_Action);
    table.addItem(QStringLiteral("ImageResize"), window, ImageResize_Action);
    table.addItem(QStringLiteral("RotateFreeRotation"), window, RotateFreeRotation_Action);
    table.addItem(QStringLiteral("ImageAddBorder"), window, ImageAddBorder_Action);
    // The one line that relies on addItem taking a handler with an additional int.
    table.addItem(QStringLiteral("ImageBitone"), window, ImageBitone_Action);
    table.addItem(QStringLiteral("ImageContrastStretch"), window, ImageContrastStretch_Action);
    table.addItem(QStringLiteral("ImageEqualize"), window, ImageEqualize_Action);
    table.addItem(QStringLiteral("DespeckleLargeLevel1"), window, DespeckleLargeLevel1_Action);
    table.addItem(QStringLiteral("DespeckleLargeLevel2"), window, DespeckleLargeLevel2_Action);
    table.addItem(QStringLiteral("DespeckleLargeLevel3"), window, DespeckleLargeLevel3_Action);
    table.addItem(QStringLiteral("DespeckleLargeLevel4"), window, DespeckleLargeLevel4_Action);
    table.addItem(QStringLiteral("EdgeEnhancementLow"), window, EdgeEnhancementLow_Action);
    table.addItem(QStringLiteral("EdgeEnhancementMedium"), window, EdgeEnhancementMedium_Action);
    table.addItem(QStringLiteral("EdgeEnhancementHigh"), window, EdgeEnhancementHigh_Action);
    table.addItem(QStringLiteral("ImageDespeckle"), window, ImageDespeckle_Action);
    table.addItem(QStringLiteral("ImageEmboss"), window, ImageEmboss_Action);
    table.addItem(QStringLiteral("ImageEnhance"), window, ImageEnhance_Action);
    table.addItem(QStringLiteral("ImageNormalize"), window, ImageNormalize_Action);
    table.addItem(QStringLiteral("ImageGrayScale"), window, ImageGrayScale_Action);
    table.addItem(QStringLiteral("ImageNegative"), window, ImageNegative_Action);
    table.addItem(QStringLiteral("ImageHorizontalFlip"), window, ImageHorizontalFlip_Action);
    table.addItem(QStringLiteral("ImageVerticalFlip"), window, ImageVerticalFlip_Action);
    table.addItem(QStringLiteral("Rotate90Deg"), window, Rotate90Deg_Action);
    table.addItem(QStringLiteral("Rotate180Deg"), window, Rotate180Deg_Action);
    table.addItem(QStringLiteral("Rotate270Deg"), window, Rotate270Deg_Action);
}
