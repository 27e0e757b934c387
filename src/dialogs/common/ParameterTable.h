#pragma once

#include <QImage>
#include <QSize>
#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "dialogs/common/ControlTable.h"

// A parameter dialog's table: one row per parameter of the operation's
// parameter struct, declared once. The row gives the control's design and
// range, where the value is stored, and whether the preview, which works on a
// reduced copy of the picture, scales it by the reduction. Controls, opening
// values, preview parameters and the hand-back at OK all come from the rows.
template <class Params>
struct ParameterRow {
    ControlDesign control;
    std::function<double(const Params&)> read;   // stored value in control units
    std::function<void(Params&, double)> write;  // control units to the stored value
    bool scalesWithPreview = false;              // the preview multiplies it by the reduction
};

// Builds a row from the stored member it stands for:
//   slider(&Blur::radius, "slRadius").at({113, 356, 360, 23}).range(0, 100).initial(30)
template <class Params>
class RowBuilder {
public:
    template <class T>
    RowBuilder(ControlDesign::Kind kind, T Params::*member, const QString& name) {
        static_assert(std::is_arithmetic_v<T>, "a parameter is a number or a flag");
        row_.control.kind = kind;
        row_.control.name = name;
        bind(member, 1.0);
    }

    RowBuilder& at(const QRect& place) { return set(row_.control.place, place); }
    RowBuilder& caption(const QString& name, const QString& text, const QRect& place,
                        bool bold = false) {
        row_.control.captionName = name;
        row_.control.caption = text;
        row_.control.captionPlace = place;
        row_.control.boldCaption = bold;
        return *this;
    }
    RowBuilder& text(const QString& text) { return set(row_.control.caption, text); }
    RowBuilder& range(double minimum, double maximum) {
        row_.control.minimum = minimum;
        row_.control.maximum = maximum;
        return *this;
    }
    RowBuilder& initial(double value) { return set(row_.control.initial, value); }
    RowBuilder& steps(int line, int page) {
        row_.control.lineStep = line;
        row_.control.pageStep = page;
        return *this;
    }
    // The slider previews once, when its thumb is let go.
    RowBuilder& onRelease() { return set(row_.control.live, false); }
    RowBuilder& choices(const QStringList& rows) { return set(row_.control.choices, rows); }
    RowBuilder& decimals(int digits) { return set(row_.control.decimals, digits); }
    // A field rewritten at every change as the whole number it spells.
    RowBuilder& wholeNumber() { return set(row_.control.wholeNumber, true); }
    // A whole-number field that takes digits only (see ControlDesign).
    RowBuilder& digitsOnly() { return set(row_.control.digitsOnly, true); }
    // The control shows `perStored` of its units for one unit stored
    // (a slider of hundredths for a value stored whole: 100), counted from
    // `offset` (a slider of 0..200 for -100..100: offset 100).
    template <class T>
    RowBuilder& units(T Params::*member, double perStored, double offset = 0) {
        bind(member, perStored, offset);
        row_.control.perShown = perStored;
        row_.control.shownOffset = offset;
        return *this;
    }
    // A field beside the slider showing the value as stored (slider units
    // converted back); editable: a number typed in range moves the slider.
    RowBuilder& valueField(const QString& name, const QRect& place, bool editable = false) {
        return set(row_.control.valueField, ValueFieldDesign{name, place, editable});
    }
    RowBuilder& captionRightAligned() {
        return set(row_.control.captionAlignment, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The preview multiplies the value by the reduction of its copy.
    RowBuilder& scalesWithPreview() { return set(row_.scalesWithPreview, true); }

    operator ParameterRow<Params>() const { return row_; }

private:
    template <class Field, class Value>
    RowBuilder& set(Field& field, const Value& value) {
        field = value;
        return *this;
    }
    template <class T>
    void bind(T Params::*member, double perStored, double offset = 0) {
        row_.read = [member, perStored, offset](const Params& p) {
            return double(p.*member) * perStored + offset;
        };
        row_.write = [member, perStored, offset](Params& p, double v) {
            if constexpr (std::is_same_v<T, bool>)
                p.*member = v != 0;
            else if constexpr (std::is_integral_v<T>)
                p.*member = T(std::llround((v - offset) / perStored));
            else
                p.*member = T((v - offset) / perStored);
        };
    }

    ParameterRow<Params> row_;
};

template <class Params, class T>
RowBuilder<Params> slider(T Params::*member, const QString& name) {
    return RowBuilder<Params>(ControlDesign::Kind::Slider, member, name);
}
template <class Params, class T>
RowBuilder<Params> checkBox(T Params::*member, const QString& name) {
    return RowBuilder<Params>(ControlDesign::Kind::CheckBox, member, name);
}
template <class Params, class T>
RowBuilder<Params> popup(T Params::*member, const QString& name) {
    return RowBuilder<Params>(ControlDesign::Kind::Popup, member, name);
}
template <class Params, class T>
RowBuilder<Params> field(T Params::*member, const QString& name) {
    return RowBuilder<Params>(ControlDesign::Kind::Field, member, name);
}
template <class Params, class T>
RowBuilder<Params> radioGroup(T Params::*member, const QString& name) {
    return RowBuilder<Params>(ControlDesign::Kind::RadioGroup, member, name);
}

// Where a dialog's controls start at each opening.
enum class Opening {
    AtDesignValues,  // every opening starts from the table's initial values
    AtStoredValues,  // from the values last handed back
};

// When the dialog writes its parameters into the store besides OK.
enum class HandBack {
    AtOk,
    AtOpeningAndOk,
    AtOpeningEveryPreviewAndOk,
};

// How a preview is computed.
enum class PreviewWork {
    Immediate,   // on the reduced copy, at once, in the change handler
    Background,  // on the reduced copy, off the user-interface thread, only the latest setting
    // On the whole picture, then reduced as the left canvas is; off the
    // user-interface thread, only the latest setting. For operations whose
    // reduced copy would look otherwise than their reduced result: a kernel or
    // a neighbourhood of fixed pixels, a threshold or a curve on fine detail.
    WholePicture,
};

// Everything a preview dialog is: its window, its table, its behaviour.
template <class Params>
struct PreviewDialogDesign {
    QString titleSuffix;  // after the main window's base title, e.g. " - Blur"
    QSize size;
    QRect before, after;  // the two canvases; an empty place: no such canvas
    std::optional<GroupBoxDesign> group;
    std::vector<GroupBoxDesign> moreGroups;  // further group boxes, for dialogs with several
    std::vector<ParameterRow<Params>> rows;
    std::vector<LabelDesign> labels;  // hint lines of their own
    QRect cancelPlace, okPlace;
    Opening opening = Opening::AtDesignValues;
    HandBack handBack = HandBack::AtOk;
    PreviewWork work = PreviewWork::Immediate;
    // The preview of the reduced copy (of the whole picture, for WholePicture);
    // empty: the operation's own apply().
    std::function<QImage(const QImage&, const Params&)> preview;
    // The size of the reduced copy for a picture's size; empty: fitted to the
    // first canvas, never enlarged.
    std::function<QSize(QSize picture)> copySize;
    // The preview canvas scales a larger preview down to show it whole.
    bool previewShownWhole = false;
    // What OK refuses, as the message that says why; an empty message accepts.
    // A refused OK keeps the dialog open and hands nothing back.
    std::function<QString(const Params&)> refusal;
};
