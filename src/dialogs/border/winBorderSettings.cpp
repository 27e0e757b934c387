#include "dialogs/border/winBorderSettings.h"

#include <QPushButton>
#include <algorithm>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"

using imaging::operations::AddBorder;

namespace {
// Any whole number a user can type; the operation checks the real limits.
constexpr double kLargestTyped = 1e15;
}  // namespace

const PreviewDialogDesign<AddBorder>& winBorderSettings::design() {
    static const PreviewDialogDesign<AddBorder> design = [] {
        PreviewDialogDesign<AddBorder> d;
        d.titleSuffix = QStringLiteral(" - Border Settings");
        d.size = {487, 342};
        auto whole = [](int64_t AddBorder::*member, const char* name, QRect place) {
            return field(member, QString::fromLatin1(name))
                .at(place)
                .wholeNumber()
                .range(-kLargestTyped, kLargestTyped);
        };
        auto component = [](int64_t AddBorder::*member, const char* name, int top,
                            const char* label, const char* text, int labelTop, double initial) {
            return field(member, QString::fromLatin1(name))
                .at({120, top, 92, 22})
                .wholeNumber()
                .range(0, 255)
                .initial(initial)
                .caption(QString::fromLatin1(label), QString::fromLatin1(text),
                         {53, labelTop, 55, 20}, true);
        };
        // OK hands the values back in the order of the rows.
        d.rows = {
            component(&AddBorder::BorderRed, "TextRed", 165, "LabelRed", "Red:", 165, 0),
            component(&AddBorder::BorderGreen, "TextGreen", 199, "LabelBlue", "Green:", 200, 0),
            component(&AddBorder::BorderBlue, "TextBlue", 233, "LabelRed2", "Blue:", 234, 255),
            whole(&AddBorder::BorderWidth, "txtWidth", {271, 20, 100, 22})
                .initial(5)
                .caption(QStringLiteral("lblWidth"),
                         QStringLiteral("Enter the border width in pixels: "), {53, 20, 216, 20},
                         true),
            whole(&AddBorder::BorderInnerBevel, "txtInnerBevelWidth", {271, 54, 100, 22})
                .caption(QStringLiteral("lblInnerBevelWidth"),
                         QStringLiteral("Enter the inner bevel width in pixels: "),
                         {53, 54, 216, 20}, true),
            whole(&AddBorder::BorderOuterBevel, "txtOuterBevelWidth", {271, 86, 100, 22})
                .caption(QStringLiteral("lblOuterBevelWidth"),
                         QStringLiteral("Enter the outer bevel width in pixels: "),
                         {53, 86, 216, 20}, true),
        };
        d.cancelPlace = {335, 291, 60, 31};
        d.okPlace = {407, 291, 60, 31};
        return d;
    }();
    return design;
}

winBorderSettings::winBorderSettings() : ParameterDialog(design()) {
    QFont boldFont = font();
    boldFont.setBold(true);
    setFont(boldFont);
    lblColor_ = new QLabel(QStringLiteral("Select the color by clicking the colored box:"), this);
    lblColor_->setObjectName(QStringLiteral("lblColor"));
    // Two lines where the system's bold font is too wide for one beside the box.
    lblColor_->setWordWrap(true);
    lblColor_->setGeometry(20, 133, 250, 20);
    if (lblColor_->sizeHint().width() > 250) lblColor_->setGeometry(20, 126, 250, 36);
    Canvas1_ = new ColorBox(this);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setGeometry(277, 133, 190, 132);
    connect(Canvas1_, &ColorBox::clicked, this,
            [this] { runGuarded([this] { Canvas1_MouseUp(); }); });

    for (const auto& row : design().rows) {
        QLineEdit* edit = textField(row.control.name);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFocusPolicy(Qt::ClickFocus);
        QLabel* label = caption(row.control.captionName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A caption wider than its place in this font grows to the left.
        const int missing = label->sizeHint().width() - label->width();
        if (missing > 0)
            label->setGeometry(label->geometry().adjusted(-std::min(missing, label->x()), 0, 0, 0));
    }
    // The colour fields only show the box's colour; of the controls, only they
    // are tab stops (OK and Cancel take the focus when clicked).
    for (QLineEdit* shown : {TextRed(), TextGreen(), TextBlue()}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::StrongFocus);
    }
    for (QPushButton* button : {btnOK(), btnCancel()}) button->setFocusPolicy(Qt::ClickFocus);
    for (QLineEdit* bevel : {txtInnerBevelWidth(), txtOuterBevelWidth()})
        connect(bevel, &QLineEdit::textChanged, this, [this, bevel](const QString& text) {
            runGuarded([&] { checkBevels(bevel, text); });
        });
}

void winBorderSettings::Event_Opening() {
    ParameterDialog::Event_Opening();
    setCanvas1Color(QColor(0, 0, 255));
}

void winBorderSettings::setCanvas1Color(const QColor& color) {
    Canvas1_->setColor(color);
    TextRed()->setText(QString::number(color.red()));
    TextGreen()->setText(QString::number(color.green()));
    TextBlue()->setText(QString::number(color.blue()));
}

const QString& winBorderSettings::bevelMessage() {
    static const QString message =
        QStringLiteral("Error: The sum of the bevels can't exceed the border width.");
    return message;
}

bool winBorderSettings::bevelsFit() const {
    const int64_t width = wholeNumberOf(txtWidth()->text());
    const int64_t inner = wholeNumberOf(txtInnerBevelWidth()->text());
    const int64_t outer = wholeNumberOf(txtOuterBevelWidth()->text());
    // Added in 128 bits: no two 64-bit bevels overflow the sum.
    return __int128(width) >= __int128(inner) + outer;
}

void winBorderSettings::checkBevels(QLineEdit* edited, const QString& text) {
    // A rewrite of the text reaches here first with the rewritten text; the
    // older notice that follows it is stale.
    if (edited->text() != text || bevelsFit()) return;
    ui().showMessage(bevelMessage());
    edited->setText(QStringLiteral("0"));
}

const QString& winBorderSettings::widthMessage() {
    static const QString message = QStringLiteral("Error: The border width can't be negative.");
    return message;
}

QString winBorderSettings::refusal() const {
    const int64_t width = wholeNumberOf(txtWidth()->text());
    if (width < 0) return widthMessage();
    // Also refused here: bevels below 0, and a width lowered below bevels
    // accepted earlier, which the operation could not draw.
    if (!bevelsFit() || wholeNumberOf(txtInnerBevelWidth()->text()) < 0 ||
        wholeNumberOf(txtOuterBevelWidth()->text()) < 0)
        return bevelMessage();
    const QImage picture = hostPicture();
    if (picture.isNull()) return QString();  // the command says so after OK
    const QString tooLarge = imaging::operations::borderSizeRefusal(picture.size(), width);
    return tooLarge.isEmpty() ? tooLarge : QStringLiteral("Error: ") + tooLarge;
}

bool winBorderSettings::okAllowed() {
    const QString why = refusal();
    if (!why.isEmpty()) ui().showMessage(why);
    return why.isEmpty();
}

void winBorderSettings::Canvas1_MouseUp() {
    const QColor chosen = ui().chooseColor(Canvas1Color(), QStringLiteral("Select Color"));
    if (chosen.isValid()) setCanvas1Color(chosen);
}
