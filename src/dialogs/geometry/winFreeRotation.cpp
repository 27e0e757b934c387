#include "dialogs/geometry/winFreeRotation.h"

#include <algorithm>
#include <cmath>

#include "imaging/operations/ParameterCheck.h"

using imaging::operations::FreeRotation;

namespace {
constexpr double kPreviewWidth = 300.0;
const QSize kCanvas(300, 300);

// A turned photo has at most twice its pixels; a long, thin picture many times
// more (1 x 32767 turned by 45 degrees: half a billion).
constexpr double kMostTurnedPixels = 64e6;

double turnedPixels(QSize picture, int64_t degrees) {
    const double radians = double(degrees) * M_PI / 180.0;
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    return (picture.width() * c + picture.height() * s) *
           (picture.width() * s + picture.height() * c);
}

// The whole picture turned on white, as OK turns it. A picture that would
// grow beyond what a preview may take is turned as its copy fitted to the
// canvas instead, which bounds that preview's time and memory by the canvas.
QImage turnedOnWhite(const QImage& whole, const FreeRotation& params) {
    if (turnedPixels(whole.size(), params.Rotation) <= kMostTurnedPixels)
        return imaging::operations::applyOnWhite(whole, params);
    const QSize shown = PreviewDialogBase::fitToCanvas(whole.size(), kCanvas);
    return imaging::operations::applyOnWhite(PreviewDialogBase::reducedCopy(whole, shown), params);
}

QFont boldFont(QFont font) {
    font.setBold(true);
    return font;
}
}  // namespace

const PreviewDialogDesign<FreeRotation>& winFreeRotation::design() {
    static const PreviewDialogDesign<FreeRotation> design = [] {
        PreviewDialogDesign<FreeRotation> d;
        d.titleSuffix = QStringLiteral(" - Free Rotation");
        d.size = {517, 465};
        d.after = {QPoint(111, 20), kCanvas};  // the one canvas: the turned copy
        d.rows = {
            slider(&FreeRotation::Rotation, QStringLiteral("sldRotation"))
                .at({20, 367, 385, 30})
                .caption(QStringLiteral("lblSliderLow"), QStringLiteral("-180"), {12, 342, 35, 20},
                         true)
                .range(-180, 180)
                .initial(0)
                .steps(1, 20),
        };
        d.cancelPlace = {365, 416, 60, 29};
        d.okPlace = {437, 416, 60, 29};
        // Turning a reduced copy resamples fine detail otherwise than turning
        // the picture does; and a turn can outlast a frame.
        d.work = PreviewWork::WholePicture;
        d.preview = turnedOnWhite;
        d.copySize = reducedSize;
        d.previewShownWhole = true;  // a turned picture outgrows the canvas
        return d;
    }();
    return design;
}

winFreeRotation::winFreeRotation() : ParameterDialog(design()) {
    sldRotation()->setTickPosition(QSlider::TicksBelow);

    lblSliderHigh_ = new QLabel(QStringLiteral("180"), this);
    lblSliderHigh_->setObjectName(QStringLiteral("lblSliderHigh"));
    lblSliderHigh_->setFont(boldFont(lblSliderHigh_->font()));
    lblSliderHigh_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSliderHigh_->setGeometry(378, 342, 27, 20);

    txtRotation_ = new QLineEdit(QStringLiteral("0"), this);
    txtRotation_->setObjectName(QStringLiteral("txtRotation"));
    txtRotation_->setReadOnly(true);
    txtRotation_->setFocusPolicy(Qt::NoFocus);
    txtRotation_->setFont(boldFont(txtRotation_->font()));
    txtRotation_->setAlignment(Qt::AlignCenter);
    txtRotation_->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    txtRotation_->setGeometry(417, 367, 80, 22);

    // The text follows the slider whether or not the preview succeeds.
    connect(sldRotation(), &QSlider::valueChanged, txtRotation_,
            [this](int degrees) { txtRotation_->setText(angleText(degrees)); });
}

QSize winFreeRotation::reducedSize(QSize picture) {
    if (picture.isEmpty()) return QSize();
    const double factor = kPreviewWidth / picture.width();
    const int width = int(picture.width() * factor);  // truncated, never rounded
    const double height = std::trunc(picture.height() * factor);
    return QSize(width, int(std::clamp(height, 1.0, double(imaging::operations::kLargestSide))));
}

QString winFreeRotation::angleText(int degrees) {
    return QString::number(degrees) + QChar(0x00B0);
}
