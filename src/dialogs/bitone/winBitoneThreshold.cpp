/*
 * Lays out the threshold dialog and keeps its controls in step with the chosen mode. The design
 * table gives the base the groups, sliders and check box; the constructor then adds what the table
 * does not cover, the end labels and the read-only value fields. After that, a change reaches
 * Modify, which first lets SliderChanged switch controls and refresh texts and then hands over to
 * the base for the preview. Places are written in dialog coordinates and translated where the
 * parent is a group.
 */
#include "dialogs/bitone/winBitoneThreshold.h"

#include <QPushButton>
#include <algorithm>

using imaging::operations::Bitone;

namespace {

// These frames serve twice: as the group boxes' places in the design and, for the basic one, as
// the test that picks each end label's parent.
const QRect kBasicGroup{20, 337, 498, 96};
const QRect kAdaptiveGroup{410, 20, 511, 314};

// The labels over both ends of each slider: name, text, place, right-aligned.
struct RangeLabel {
    const char* name;
    const char* text;
    QRect place;
    bool right;
};
// The names must match those the header's accessors pass to rangeLabel, which looks labels up by
// object name and returns null when none matches.
const RangeLabel kRangeLabels[] = {
    {"lblSliderHigh", "255", {386, 362, 27, 20}, true},
    {"lblSliderLow", "0", {28, 362, 21, 20}, false},
    {"lblAdaptiveThreshodHigh", "255", {790, 105, 27, 20}, true},
    {"lblAdaptiveThreshodLow", "0", {432, 105, 21, 20}, false},
    {"lblNaborhoodWidthHigh", "50", {790, 184, 27, 20}, true},
    {"lblNaborhoodWidthLow", "3", {432, 184, 21, 20}, false},
    {"lblNaborhoodHeightHigh", "50", {790, 260, 27, 21}, true},
    {"lblNaborhoodHeightLow", "3", {432, 260, 21, 21}, false},
};

}  // namespace

const PreviewDialogDesign<Bitone>& winBitoneThreshold::design() {
    static const PreviewDialogDesign<Bitone> design = [] {
        PreviewDialogDesign<Bitone> d;
        d.titleSuffix = QStringLiteral(" - Bitone Threshold");
        d.size = {941, 453};
        // One canvas: the reduced copy until its first preview has arrived.
        d.before = {71, 20, 300, 300};
        d.after = {71, 20, 300, 300};
        d.group = GroupBoxDesign{QStringLiteral("gpbAdaptive"),
                                 QStringLiteral("Adaptive Threshhold"), kAdaptiveGroup};
        d.moreGroups = {
            {QStringLiteral("gpbBasic"), QStringLiteral("Basic Threshhold"), kBasicGroup}};
        // Shared settings of the two 0..255 sliders. The row it returns can still be extended, as
        // the adaptive slider does with its caption.
        auto level = [](int64_t Bitone::*member, const char* name, QRect place, double initial) {
            return slider(member, QString::fromLatin1(name))
                .at(place)
                .range(0, 255)
                .initial(initial)
                .steps(1, 20);
        };
        // Shared settings of the two neighbourhood sliders; their 3 and 50 are repeated as text in
        // kRangeLabels, so change both together.
        auto side = [](int64_t Bitone::*member, const char* name, QRect place,
                       const char* captionName, const char* caption, QRect captionPlace) {
            return slider(member, QString::fromLatin1(name))
                .at(place)
                .range(3, 50)
                .initial(5)
                .steps(1, 20)
                .caption(QString::fromLatin1(captionName), QString::fromLatin1(caption),
                         captionPlace, true);
        };
        // OK hands the values back in the order of the rows.
        d.rows = {
            checkBox(&Bitone::BitoneBasic, QStringLiteral("ckbAdaptiveThreshhold"))
                .at({465, 56, 146, 20})
                .text(QStringLiteral("Adaptive Threshhold")),
            level(&Bitone::Threshhold, "sldThreshold", {28, 387, 385, 30}, 50),
            level(&Bitone::AdaptiveThreshold, "sldAdaptiveThreshod", {432, 127, 385, 30}, 20)
                .caption(QStringLiteral("lbAdaptiveThreshod"), QStringLiteral("Adaptive Threshod"),
                         {472, 105, 300, 20}, true),
            side(&Bitone::AdaptiveThresholdHeight, "sldNaborhoodHeight", {432, 285, 385, 31},
                 "lblNaborhoodHeight", "Naborhood Height", {472, 261, 300, 20}),
            side(&Bitone::AdaptiveThresholdWidth, "sldNaborhoodWidth", {432, 209, 385, 30},
                 "lblNaborhoodWidth", "Neighborhood Width", {472, 184, 300, 20}),
        };
        d.cancelPlace = {798, 404, 60, 29};
        d.okPlace = {870, 404, 60, 29};
        // A neighbourhood of pixels of the picture, and a threshold of its fine
        // detail: neither can be seen on a reduced copy.
        d.work = PreviewWork::WholePicture;
        // Gives the base the rule for the preview's size. A tall picture overruns the 300 x 300
        // canvas: 200 x 400 becomes 300 x 600, and only its upper half shows.
        d.copySize = reducedSize;
        return d;
    }();
    return design;
}

QSize winBitoneThreshold::reducedSize(QSize picture) {
    // Also keeps a zero width away from the division below.
    if (picture.isEmpty()) return QSize();
    // Whole-number arithmetic: 281 x 281 gives 300 x 300, never 299.
    const int64_t height = int64_t(picture.height()) * 300 / picture.width();
    // A 4000 x 3000 picture gives 225. The clamp acts on extreme shapes: 10000 x 20 truncates to 0
    // and is raised to 1, while 10 x 2000 gives 60000 and is cut to 32767.
    return QSize(300, int(std::clamp<int64_t>(height, 1, 32767)));
}

// The base constructor has already made the controls of the design, so the accessors work here.
// The font comes first because the size hint taken for the check box below depends on it.
winBitoneThreshold::winBitoneThreshold() : ParameterDialog(design()) {
    QFont boldFont = font();
    boldFont.setBold(true);
    setFont(boldFont);
    for (const RangeLabel& r : kRangeLabels) {
        // A label wholly inside the basic frame belongs to that group, any other to the adaptive
        // one, so a new basic label must fit within the frame.
        QWidget* box = kBasicGroup.contains(r.place) ? gpbBasic() : gpbAdaptive();
        auto* label = new QLabel(QString::fromLatin1(r.text), box);
        label->setObjectName(QString::fromLatin1(r.name));
        // A child's geometry is relative to its parent: lblSliderHigh at 386, 362 in the group at
        // 20, 337 lands at 366, 25.
        label->setGeometry(r.place.translated(-box->pos()));
        // Right alignment ends the "255" or "50" flush with its slider: 386 + 27 and 28 + 385 both
        // make 413.
        if (r.right) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // These captions stand between the two end labels of their sliders, so they are centred in
    // place of the alignment set by the design.
    for (const QString& name :
         {QStringLiteral("lbAdaptiveThreshod"), QStringLiteral("lblNaborhoodWidth"),
          QStringLiteral("lblNaborhoodHeight")})
        caption(name)->setAlignment(Qt::AlignCenter);
    // This field is a child of the dialog although its place lies within the basic frame; made
    // after the group box, it is stacked above it.
    txtThreshold_ = valueField("txtThreshold", {425, 387, 80, 22}, this);
    txtAdaptiveThreshod_ = valueField("txtAdaptiveThreshod", {829, 127, 80, 22}, gpbAdaptive());
    txtAdaptiveThreshodWidth_ =
        valueField("txtAdaptiveThreshodWidth", {829, 209, 80, 22}, gpbAdaptive());
    txtAdaptiveThreshodHeight_ =
        valueField("txtAdaptiveThreshodHeight", {829, 285, 80, 23}, gpbAdaptive());
    for (QSlider* s :
         {sldThreshold(), sldAdaptiveThreshod(), sldNaborhoodWidth(), sldNaborhoodHeight()}) {
        s->setTickPosition(QSlider::TicksBelow);
        s->setFocusPolicy(Qt::ClickFocus);
    }
    // The caption in full, whatever the width of the system's bold font.
    QCheckBox* box = ckbAdaptiveThreshhold();
    box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    // Of the input controls, only the check box is a tab stop.
    for (QPushButton* b : {btnOK(), btnCancel()}) b->setFocusPolicy(Qt::ClickFocus);
    // The design values are the basic mode's state.
    txtThreshold_->setText(QString::number(sldThreshold()->value()));
    // SliderChanged fills only the fields of the mode in force, so without these three lines the
    // adaptive fields would be empty until the box is ticked.
    txtAdaptiveThreshod_->setText(QString::number(sldAdaptiveThreshod()->value()));
    txtAdaptiveThreshodWidth_->setText(QString::number(sldNaborhoodWidth()->value()));
    txtAdaptiveThreshodHeight_->setText(QString::number(sldNaborhoodHeight()->value()));
    // Needs all four value fields to exist, since it uses their pointers unchecked.
    SliderChanged();
}

QLineEdit* winBitoneThreshold::valueField(const char* name, QRect place, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Dialog children keep their place; in the adaptive group at 410, 20 a field at 829, 127 moves
    // to 419, 107.
    field->setGeometry(place.translated(parent == this ? QPoint() : -parent->pos()));
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignCenter);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

void winBitoneThreshold::SliderChanged() {
    const bool adaptive = ckbAdaptiveThreshhold()->isChecked();
    // The list type is spelled out because sliders and line edits have different pointer types,
    // from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{
             sldAdaptiveThreshod(), txtAdaptiveThreshod_, sldNaborhoodWidth(),
             txtAdaptiveThreshodWidth_, sldNaborhoodHeight(), txtAdaptiveThreshodHeight_})
        w->setEnabled(adaptive);
    sldThreshold()->setEnabled(!adaptive);
    txtThreshold_->setEnabled(!adaptive);
    // A disabled field keeps showing its slider's value: that slider cannot move.
    if (adaptive) {
        txtAdaptiveThreshod_->setText(QString::number(sldAdaptiveThreshod()->value()));
        txtAdaptiveThreshodWidth_->setText(QString::number(sldNaborhoodWidth()->value()));
        txtAdaptiveThreshodHeight_->setText(QString::number(sldNaborhoodHeight()->value()));
    } else {
        txtThreshold_->setText(QString::number(sldThreshold()->value()));
    }
}

// A call made while the base constructor runs would not reach this override, so the value fields,
// still unset then, are not touched too early.
void winBitoneThreshold::Modify() {
    SliderChanged();
    ParameterDialog::Modify();
}
