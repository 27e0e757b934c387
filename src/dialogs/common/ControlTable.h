#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// A field beside a slider that shows the slider's value as a number: whole
// digits, or "1.0", "0.29" when the slider counts fractions. Numbers are
// written and read in the C locale, whatever the user's locale.
struct ValueFieldDesign {
    QString name;
    QRect place;
    bool editable = false;  // a number typed in range moves the slider
};

// The look and range of one parameter control, as a dialog's design gives it.
// Places are window coordinates, also for a control inside the group box.
struct ControlDesign {
    enum class Kind { Slider, CheckBox, Popup, Field, RadioGroup };
    Kind kind = Kind::Slider;
    QString name;  // the control's object name, e.g. "slRadius"
    QRect place;
    QString captionName;  // its caption label's object name; empty: no label
    QString caption;      // the label's text, or a check box's own caption
    QRect captionPlace;
    bool boldCaption = false;
    double minimum = 0, maximum = 100, initial = 0;  // a check box: 0 or 1
    int lineStep = 1, pageStep = 10;
    bool live = true;     // a slider previews while its thumb is dragged
    QStringList choices;  // a popup's or radio group's rows
    int decimals = 0;     // a field's digits after the point
    Qt::Alignment captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::optional<ValueFieldDesign> valueField;
    // The number a value field shows for a control value v: (v - shownOffset) / perShown.
    double perShown = 1, shownOffset = 0;
    // A field whose text is rewritten at every change as the whole number it
    // spells (wholeNumberOf), instead of being held to its range while typed.
    bool wholeNumber = false;
    // A whole-number field that holds digits only: typed keys pass the key
    // filter (`keyReachesDigitField`), pasted or dropped text is cut to its
    // digits. It reports each edit the user makes, never one made by code, and
    // reads as typed (empty as 0), not clamped: the dialog's check refuses it.
    bool digitsOnly = false;
};

// A label of its own, not a control's caption (a hint line).
struct LabelDesign {
    QString name;
    QString text;
    QRect place;
    QColor colour = Qt::black;
};

// The whole number a text starts with: an optional sign and digits after any
// blanks; 0 when there are none; beyond 64 bits, the nearest 64-bit value.
int64_t wholeNumberOf(const QString& text);

// Whether a key producing `keyText` reaches a digits-only field: digits and the
// editing codes (Backspace, Tab, Return, Escape, Ctrl+C/V/X, codes 28 to 31) do,
// every other character is swallowed. Keys producing no text always pass.
bool keyReachesDigitField(const QString& keyText);

// A dialog's group box: a bold caption over the rows.
struct GroupBoxDesign {
    QString name;
    QString caption;
    QRect place;
    int captionPixelSize = 0;  // 0: the system's size
};

// The controls of a parameter table, made on a dialog from their designs and
// read and set as numbers (a check box 0 or 1, a popup or radio group its row).
// Every change a user makes calls `changed` with the control's row.
class ControlTable {
public:
    // A control whose place lies inside one of the group boxes is made in it.
    ControlTable(QWidget& dialog, const std::vector<GroupBoxDesign>& groups,
                 std::vector<ControlDesign> designs, std::function<void(int row)> changed);
    // The controls outlive the table (their dialog deletes them later): from
    // here on they no longer call back into it.
    ~ControlTable();
    ControlTable(const ControlTable&) = delete;
    ControlTable& operator=(const ControlTable&) = delete;

    int size() const { return int(controls_.size()); }
    QWidget* control(int row) const { return controls_[size_t(row)]; }
    // A control or a value field by its name.
    QWidget* control(const QString& name) const;
    QLabel* caption(const QString& name) const;
    QGroupBox* group() const { return groups_.empty() ? nullptr : groups_.front(); }
    QGroupBox* group(const QString& name) const;

    double value(int row) const;
    // Sets a control without calling `changed`: the dialog decides when to preview.
    void setValue(int row, double value);

    // The text a row's value field shows for a control value.
    static QString shownText(const ControlDesign& design, double value);

private:
    QWidget* create(const ControlDesign& design, QWidget& parent, QPoint origin, int row);
    QLineEdit* createValueField(const ControlDesign& design, QWidget* control, QWidget& parent,
                                QPoint origin);
    void showValue(int row);

    std::vector<QGroupBox*> groups_;  // owned by the dialog
    std::vector<ControlDesign> designs_;
    std::vector<QWidget*> controls_;  // owned by their Qt parents
    std::vector<QLabel*> captions_;
    std::vector<QLineEdit*> valueFields_;  // one per row, null where the row has none
    std::function<void(int row)> changed_;
};
