#include "dialogs/levels/winHistogram.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cmath>

#include "app/ExceptionGuard.h"

using imaging::operations::Levels;
using imaging::operations::UInt8Range;

namespace {

constexpr QPoint kHistoPlace{13, 37};  // the fields and their labels sit on histo

QFont boldFont(QFont font) {
    font.setBold(true);
    font.setPixelSize(12);
    return font;
}

QLabel* label(const QString& name, const QString& text, const QRect& place, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(boldFont(l->font()));
    l->setStyleSheet(QStringLiteral("color: black;"));
    l->setGeometry(place);
    return l;
}

// `digitsOnly`: at most three digits can be typed, as the from fields allow.
QLineEdit* levelField(const QString& name, const QString& text, const QRect& place, QWidget* parent,
                      bool digitsOnly) {
    auto* f = new QLineEdit(text, parent);
    f->setObjectName(name);
    f->setFont(boldFont(f->font()));
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    f->setGeometry(place);
    if (digitsOnly)
        f->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), f));
    return f;
}

// The number at the start of a field's text, as a user would read it: blanks
// skipped, sign, digits, fraction and exponent; no number at all reads as 0.
// Always finite, so every comparison and the clamp to a level stay sound.
double levelNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0.0;
    const double v = m.captured(1).toDouble();
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, -1e9, 1e9);
}

}  // namespace

const PreviewDialogDesign<Levels>& winHistogram::design() {
    static const PreviewDialogDesign<Levels> design = [] {
        PreviewDialogDesign<Levels> d;
        d.titleSuffix = QStringLiteral(" - Histogram");
        d.size = {698, 451};
        // No picture on the left: the histogram stands there. The result is
        // shown one pixel in from the preview area's corner.
        d.before = {};
        d.after = {313, 38, 366, 366};
        d.cancelPlace = {546, 415, 60, 29};
        d.okPlace = {618, 415, 60, 29};
        return d;
    }();
    return design;
}

winHistogram::winHistogram() : ParameterDialog(design()) {
    // OK and Cancel are the only ways out: no close or minimize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // OK and Cancel take the focus when clicked, but are no tab stops.
    for (QPushButton* button : {btnOK(), btnCancel()}) button->setFocusPolicy(Qt::ClickFocus);
    Canvas2()->setObjectName(QStringLiteral("previewCanvas"));

    histo_ = new HistogramControl(this);
    histo_->setObjectName(QStringLiteral("histo"));
    histo_->setGeometry(kHistoPlace.x(), kHistoPlace.y(), 276, 366);
    auto onHisto = [this](const QRect& windowPlace) {
        return windowPlace.translated(-kHistoPlace);
    };
    tbInputTo_ = levelField(QStringLiteral("tbInputTo"), QStringLiteral("255"),
                            onHisto({181, 42, 43, 22}), histo_, false);
    tbInputFrom_ = levelField(QStringLiteral("tbInputFrom"), QStringLiteral("0"),
                              onHisto({128, 42, 43, 22}), histo_, true);
    // The captions are a few pixels wider than 90, up to the fields, so the
    // bold "Output levels:" keeps its colon.
    StaticText1_ = label(QStringLiteral("StaticText1"), QStringLiteral("Input levels:"),
                         onHisto({29, 43, 98, 20}), histo_);
    tbOutputTo_ = levelField(QStringLiteral("tbOutputTo"), QStringLiteral("255"),
                             onHisto({181, 361, 43, 22}), histo_, false);
    tbOutPutFrom_ = levelField(QStringLiteral("tbOutPutFrom"), QStringLiteral("0"),
                               onHisto({128, 361, 43, 22}), histo_, true);
    StaticText2_ = label(QStringLiteral("StaticText2"), QStringLiteral("Output levels:"),
                         onHisto({29, 362, 98, 20}), histo_);

    PopupMenu1_ = new QComboBox(this);
    PopupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1_->setFont(boldFont(PopupMenu1_->font()));
    PopupMenu1_->addItems({QStringLiteral("RGB"), QStringLiteral("Red"), QStringLiteral("Green"),
                           QStringLiteral("Blue")});
    PopupMenu1_->setGeometry(92, 8, 157, 20);
    StaticText3_ =
        label(QStringLiteral("StaticText3"), QStringLiteral("Channel:"), {26, 9, 61, 20}, this);
    StaticText4_ =
        label(QStringLiteral("StaticText4"), QStringLiteral("Preview:"), {312, 9, 61, 20}, this);
    chkLiveUpdate_ = new QCheckBox(QStringLiteral("Live update of preview"), this);
    chkLiveUpdate_->setObjectName(QStringLiteral("chkLiveUpdate"));
    chkLiveUpdate_->setFont(boldFont(chkLiveUpdate_->font()));
    chkLiveUpdate_->setGeometry(312, 409, 222, 20);
    chkLiveUpdate_->setChecked(true);

    // Bound after the design values are set, so none of them reports.
    connect(histo_, &HistogramControl::OutputRangeChanged, this,
            [this](uint8_t lower, uint8_t upper) { histo_OutputRangeChanged(lower, upper); });
    connect(histo_, &HistogramControl::InputRangeChanged, this,
            [this](uint8_t lower, uint8_t upper) { histo_InputRangeChanged(lower, upper); });
    connect(histo_, &HistogramControl::UpdatePreview, this, [this] { histo_UpdatePreview(); });
    for (QLineEdit* field : {tbInputTo_, tbInputFrom_, tbOutputTo_, tbOutPutFrom_})
        field->installEventFilter(this);
    connect(PopupMenu1_, &QComboBox::currentIndexChanged, this,
            [this](int row) { runGuarded([this, row] { PopupMenu1_SelectionChanged(row); }); });
    connect(chkLiveUpdate_, &QCheckBox::toggled, this,
            [this](bool on) { histo_->setLivePreview(on); });
}

void winHistogram::Event_Opening() {
    // A result of an earlier dialog must never reach this one's command.
    setHostResult(QImage());
    bitmap_ = hostPicture();
    if (!bitmap_.isNull()) histograms_ = imaging::operations::CreateHistograms(bitmap_);
    histo_->setType(0);
    histo_->SetHistogram(&histograms_.RGBHistogram, &hg_.InRangeRed, &hg_.OutRangeRed);
    ParameterDialog::Event_Opening();  // title, reduced copy and the first preview
    histo_->setLivePreview(chkLiveUpdate_->isChecked());
}

void winHistogram::Modify() {
    // The levels of the whole picture, reduced: on fine detail a reduced copy's
    // averages would take the levels otherwise than the picture's own pixels.
    scheduleWholePicturePreview(
        [ranges = hg_](const QImage& whole) { return apply(whole, ranges); });
}

void winHistogram::writeParameters() {
    // The ranges as they stand now, also those set since the last preview
    // while live update was off.
    if (!bitmap_.isNull()) setHostResult(apply(bitmap_, hg_));
}

void winHistogram::histo_UpdatePreview() {
    Modify();
}

void winHistogram::histo_InputRangeChanged(uint8_t lower, uint8_t upper) {
    tbInputFrom_->setText(QString::number(lower));
    tbInputTo_->setText(QString::number(upper));
    if (histo_->Type() == 0) hg_.InRangeRed = hg_.InRangeGreen = hg_.InRangeBlue = {lower, upper};
}

void winHistogram::histo_OutputRangeChanged(uint8_t lower, uint8_t upper) {
    tbOutPutFrom_->setText(QString::number(lower));
    tbOutputTo_->setText(QString::number(upper));
    if (histo_->Type() == 0)
        hg_.OutRangeRed = hg_.OutRangeGreen = hg_.OutRangeBlue = {lower, upper};
}

bool winHistogram::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            runGuarded([this, field] { fieldLost(*field); });
    return ParameterDialog::eventFilter(watched, event);
}

void winHistogram::fieldLost(QLineEdit& field) {
    const bool input = &field == tbInputFrom_ || &field == tbInputTo_;
    const bool isFrom = &field == tbInputFrom_ || &field == tbOutPutFrom_;
    QLineEdit& from = input ? *tbInputFrom_ : *tbOutPutFrom_;
    QLineEdit& to = input ? *tbInputTo_ : *tbOutputTo_;
    QLineEdit& partner = isFrom ? to : from;
    UInt8Range* range = input ? histo_->InputRange() : histo_->OutputRange();
    if (!range) return;

    // A from above its to takes the partner's text; then nothing above 255.
    if (levelNumber(from.text()) > levelNumber(to.text())) field.setText(partner.text());
    if (levelNumber(field.text()) > 255) field.setText(QStringLiteral("255"));
    const double typed = levelNumber(field.text());
    uint8_t& bound = isFrom ? range->Minimum : range->Maximum;
    if (typed == bound) return;  // the same level written another way stays as typed
    // Whole levels within 0..255 and never past the partner's bound, whatever
    // the texts held: the effect only ever sees a sound range.
    int level = int(std::clamp(std::trunc(typed), 0.0, 255.0));
    level = isFrom ? std::min<int>(level, range->Maximum) : std::max<int>(level, range->Minimum);
    bound = uint8_t(level);
    if (input)
        histo_->NotifyInputValueChanged();
    else
        histo_->NotifyOutputValueChanged();
}

void winHistogram::PopupMenu1_SelectionChanged(int row) {
    row = std::clamp(row, 0, 3);
    const imaging::operations::ChannelHistogram* histograms[] = {
        &histograms_.RGBHistogram, &histograms_.RedHistogram, &histograms_.GreenHistogram,
        &histograms_.BlueHistogram};
    UInt8Range* inputs[] = {&hg_.InRangeRed, &hg_.InRangeRed, &hg_.InRangeGreen, &hg_.InRangeBlue};
    UInt8Range* outputs[] = {&hg_.OutRangeRed, &hg_.OutRangeRed, &hg_.OutRangeGreen,
                             &hg_.OutRangeBlue};
    // The type first: the range reports run under the new view.
    histo_->setType(row);
    histo_->SetHistogram(histograms[row], inputs[row], outputs[row]);
}
