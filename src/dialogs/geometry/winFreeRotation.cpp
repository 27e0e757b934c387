#include "dialogs/geometry/winFreeRotation.h"

#include <algorithm>
#include <cmath>

#include "imaging/operations/ParameterCheck.h"

using imaging::operations::FreeRotation;

namespace {
constexpr double kPreviewWidth = 300.0;
const QSize kCanvas(300, 300);

// The picture is turned at no more than four times the size it is shown at: a
// copy halved while it stays that large (its pixels averages of the picture's,
// as the reduction that follows takes them) keeps the fine detail the canvas
// can show, and bounds each turn's time and memory by the canvas, however
// large or long the picture.
QSize turnedSize(QSize picture) {
    const QSize shown = PreviewDialogBase::fitToCanvas(picture, kCanvas);
    QSize working = picture;
    while (working.width() >= 4 * shown.width() && working.height() >= 4 * shown.height())
        working = QSize(working.width() / 2, working.height() / 2);  // as halving drops odd lines
    return working;
}

// The picture turned on white, as OK turns it.
QImage turnedOnWhite(const QImage& whole, const FreeRotation& params) {
    const QSize working = turnedSize(whole.size());
    return imaging::operations::applyOnWhite(
        working == whole.size() ? whole : PreviewDialogBase::reducedCopy(whole, working), params);
}

// The unturned copy, sized as the turn at 0 degrees is shown.
QSize unturnedCopySize(QSize picture) {
    return winFreeRotation::reducedSize(turnedSize(picture));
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
        // From the picture, not from the 300-wide copy, which a turn resamples
        // otherwise than the picture; and a turn can outlast a frame.
        d.work = PreviewWork::WholePicture;
        d.preview = turnedOnWhite;
        d.copySize = unturnedCopySize;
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
