#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QWidget;

// The look and range of one parameter control, as a dialog's design gives it.
// Places are window coordinates, also for a control inside the group box.
struct ControlDesign {
    enum class Kind { Slider, CheckBox, Popup, Field };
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
    QStringList choices;  // a popup's rows
    int decimals = 0;     // a field's digits after the point
    // A field whose text is rewritten at every change as the whole number it
    // spells (wholeNumberOf), instead of being held to its range while typed.
    bool wholeNumber = false;
};

// The whole number a text starts with: an optional sign and digits after any
// blanks; 0 when there are none; beyond 64 bits, the nearest 64-bit value.
int64_t wholeNumberOf(const QString& text);

// A dialog's group box: a bold caption over the rows.
struct GroupBoxDesign {
    QString name;
    QString caption;
    QRect place;
    int captionPixelSize = 0;  // 0: the system's size
};

// The controls of a parameter table, made on a dialog from their designs and
// read and set as numbers (a check box 0 or 1, a popup its row). Every change
// a user makes calls `changed`.
class ControlTable {
public:
    // A control whose place lies inside one of the group boxes is made in it.
    ControlTable(QWidget& dialog, const std::vector<GroupBoxDesign>& groups,
                 std::vector<ControlDesign> designs, std::function<void()> changed);
    // The controls outlive the table (their dialog deletes them later): from
    // here on they no longer call back into it.
    ~ControlTable();
    ControlTable(const ControlTable&) = delete;
    ControlTable& operator=(const ControlTable&) = delete;

    int size() const { return int(controls_.size()); }
    QWidget* control(int row) const { return controls_[size_t(row)]; }
    QWidget* control(const QString& name) const;
    QLabel* caption(const QString& name) const;
    QGroupBox* group() const { return groups_.empty() ? nullptr : groups_.front(); }
    QGroupBox* group(const QString& name) const;

    double value(int row) const;
    // Sets a control without calling `changed`: the dialog decides when to preview.
    void setValue(int row, double value);

private:
    QWidget* create(const ControlDesign& design, QWidget& parent, QPoint origin);

    std::vector<QGroupBox*> groups_;  // owned by the dialog
    std::vector<ControlDesign> designs_;
    std::vector<QWidget*> controls_;  // owned by their Qt parents
    std::vector<QLabel*> captions_;
    std::function<void()> changed_;
};
