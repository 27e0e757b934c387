/*
 * Lays out the resize dialog from a table of rows, fills its two size fields on opening and keeps
 * them in proportion while the user types. Event_Opening stores the host picture's size in
 * OriginalWidth and OriginalHeight; controlEdited takes its ratio from that pair, so it has to run
 * before any edit can carry over. At OK, okAllowed asks the base class first and then judges the
 * size of the result.
 */
#include "dialogs/geometry/winResize.h"

#include <cmath>

#include "imaging/operations/ParameterCheck.h"

using imaging::operations::Resize;

namespace {
// The table's rows.
constexpr int kWidthRow = 0;
// Both indices must match the order of d.rows in design(): values are read and written by
// position, so a row inserted above the two fields would shift them onto the wrong control.
constexpr int kHeightRow = 1;

// The dialog becomes the label's parent and deletes it, so the pointers kept in the class need no
// cleanup.
QLabel* originalSizeLabel(QWidget& dialog, const QString& name, const QString& text, int top) {
    auto* label = new QLabel(text, &dialog);
    label->setObjectName(name);
    label->setGeometry(215, top, 254, 20);
    return label;
}

bool sideAllowed(int64_t side) {
    return side >= 1 && side <= imaging::operations::kLargestSide;
}
}  // namespace

const PreviewDialogDesign<Resize>& winResize::design() {
    // Built on the first call and kept until the program ends, so the returned reference outlives
    // every dialog constructed from it.
    static const PreviewDialogDesign<Resize> design = [] {
        PreviewDialogDesign<Resize> d;
        d.titleSuffix = QStringLiteral(" - Image Resize");
        d.size = {482, 275};  // no canvases: nothing to preview
        d.group = GroupBoxDesign{
            QStringLiteral("GroupBoxFilter"), QStringLiteral("Filters"), {30, 84, 114, 171}};
        // The captions reach further left and the box further right than a
        // narrow system font needs, so wider fonts are not cut.
        d.rows = {
            field(&Resize::width, QStringLiteral("txtImageWidth"))
                .at({123, 20, 80, 22})
                .caption(QStringLiteral("lblImageWidth"), QStringLiteral("Image Width:"),
                         {8, 20, 103, 20}, true)
                .digitsOnly(),
            field(&Resize::height, QStringLiteral("txtImageHeight"))
                .at({123, 52, 80, 22})
                .caption(QStringLiteral("lblImageHeight"), QStringLiteral("Image Height:"),
                         {8, 52, 103, 20}, true)
                .digitsOnly(),
            radioGroup(&Resize::ImageResizeFilter, QStringLiteral("ragFilter"))
                .at({37, 109, 100, 136})
                .choices({QStringLiteral("None"), QStringLiteral("Lanczos"),
                          QStringLiteral("Cubic"), QStringLiteral("Box"),
                          QStringLiteral("Triangle"), QStringLiteral("Gaussian")}),
            checkBox(&Resize::AspectRatio, QStringLiteral("ckbAspectRatio"))
                .at({180, 111, 280, 20})
                .text(QStringLiteral("Don't Maintain The Aspect Ratio")),
        };
        d.cancelPlace = {330, 226, 60, 29};
        d.okPlace = {402, 226, 60, 29};
        // An empty string accepts the size; other text is the reason for refusing it. The limit is
        // spelled out in the message, so it has to change together with kLargestSide.
        d.refusal = [](const Resize& size) {
            if (sideAllowed(size.width) && sideAllowed(size.height)) return QString();
            return QStringLiteral("Please enter a width and a height of 1 to 32767 pixels each.");
        };
        return d;
    }();
    return design;
}

winResize::winResize() : ParameterDialog(design()) {
    for (QLineEdit* field : {txtImageWidth(), txtImageHeight()}) {
        QFont font = field->font();
        font.setBold(true);
        field->setFont(font);
        field->setAlignment(Qt::AlignCenter);
    }
    for (QLabel* label : {lblImageWidth(), lblImageHeight()})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = ragFilter()->font();
    bold.setBold(true);
    ragFilter()->setFont(bold);
    ckbAspectRatio()->setFont(bold);
    // Both texts end without a number until Event_Opening rewrites them with the picture's size.
    lblOriginalImageWidth_ = originalSizeLabel(*this, QStringLiteral("lblOriginalImageWidth"),
                                               QStringLiteral("Original Image Width = "), 20);
    lblOriginalImageHeight_ = originalSizeLabel(*this, QStringLiteral("lblOriginalImageHeight"),
                                                QStringLiteral("Original Image Height = "), 52);
}

void winResize::Event_Opening() {
    ParameterDialog::Event_Opening();
    const QSize start = hostImageSize();
    // Proportions are taken from these two values rather than from the fields, so rounding does
    // not build up over a series of edits.
    OriginalHeight = start.height();
    OriginalWidth = start.width();
    // Set by code: neither field recomputes the other.
    table().setValue(kHeightRow, double(OriginalHeight));
    table().setValue(kWidthRow, double(OriginalWidth));
    lblOriginalImageWidth_->setText(QStringLiteral("Original Image Width = ") +
                                    QString::number(OriginalWidth));
    lblOriginalImageHeight_->setText(QStringLiteral("Original Image Height = ") +
                                     QString::number(OriginalHeight));
}

bool winResize::okAllowed() {
    if (!ParameterDialog::okAllowed()) return false;  // the sides first
    const QString tooLarge =
        imaging::operations::resizeSizeRefusal(hostImageSize(), currentParameters());
    if (!tooLarge.isEmpty()) ui().showMessage(tooLarge);
    return tooLarge.isEmpty();
}

// Scales the edited side by the opening proportion: opened at 800 x 600, a typed width of 400
// gives 400 / 800 * 600 = 300, and a typed height of 100 gives 133.33, rounded to 133.
void winResize::controlEdited(int row) {
    if (row != kWidthRow && row != kHeightRow) return;
    // The box is worded as a negation: ticked means the two sides are independent.
    if (ckbAspectRatio()->isChecked()) return;
    const bool widthEdited = row == kWidthRow;
    const double divisor = double(widthEdited ? OriginalWidth : OriginalHeight);
    const double multiplier = double(widthEdited ? OriginalHeight : OriginalWidth);
    if (divisor <= 0) return;  // no proportion to keep: the other field stays as it is
    // Only the other field is written: the one being typed into is never rewritten.
    const double typed = table().value(row);
    // Rounding can reach 0: opened at 1000 x 10, a width of 40 gives 0.4 and so a height of 0,
    // which the refusal in design() turns down.
    table().setValue(widthEdited ? kHeightRow : kWidthRow,
                     std::round(typed / divisor * multiplier));
}
