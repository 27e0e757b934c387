/*
 * Builds a dialog's controls from a table of designs and gives each of them a plain number as its
 * value, addressed by row. The constructor makes the group boxes, then each row's control with its
 * caption and number field, if it has them. The row is the index shared by designs_, controls_,
 * captions_ and valueFields_; the last two hold null where a row lacks that part. User changes
 * reach the owner through changed_, and value() reads the number back, while setValue() writes one
 * without reporting it. The widgets belong to the dialog, but their handlers point into this
 * table.
 */
#include "dialogs/common/ControlTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ExceptionGuard.h"

namespace {
QFont bold(QFont font, int pixelSize = 0) {
    font.setBold(true);
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    return font;
}
// The designs' places suit a narrower system font than some systems have: a
// caption too long for its place is drawn a little smaller rather than cut.
void fitText(QLabel& label, int width) {
    QFont font = label.font();
    // Asked through QFontInfo because a font set in points has no pixel size of its own to count
    // down from. The shrinking stops at 8 pixels, even if the text is still too wide.
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > 8 && QFontMetrics(font).horizontalAdvance(label.text()) > width) {
        font.setPixelSize(--pixels);
    }
    label.setFont(font);
}

// Swallows the keys a digits-only field does not take, before the field sees them.
class DigitKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete can carry the text of code 127, which keyReachesDigitField would refuse.
        if (key->key() == Qt::Key_Delete) return false;  // deletes, inserts nothing
        return !keyReachesDigitField(key->text());
    }
};

const QRegularExpression& nonDigits() {
    static const QRegularExpression pattern(QStringLiteral("[^0-9]"));
    return pattern;
}

// Field text of a digits-only field as a number; beyond any picture size
// the exact value no longer matters, only that it is out of range. Leading
// zeros add nothing: "0000000000000005" is 5.
double digitsValue(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && text[first] == u'0') ++first;
    const QStringView digits = QStringView(text).mid(first);
    if (digits.isEmpty()) return 0;
    // Sixteen digits or more all become 1e15, above anything 15 digits can say; up to 15 digits a
    // double is exact.
    if (digits.size() > 15) return 1e15;
    return digits.toDouble();
}
}  // namespace

bool keyReachesDigitField(const QString& keyText) {
    // Arrows, Shift and the like carry no text and must pass, or the cursor could not be moved by
    // keyboard.
    if (keyText.isEmpty()) return true;
    // Compared as strings, as a key of several characters is.
    if (keyText >= QLatin1String("0") && keyText <= QLatin1String("9")) return true;
    // The codes sent by Backspace, Tab, Enter and Escape, then by Ctrl+C, Ctrl+V and Ctrl+X.
    for (const char16_t code : {8, 9, 13, 27, 3, 22, 24})
        if (keyText == QString(QChar(code))) return true;
    if (keyText < QString(QChar(28))) return false;
    if (keyText > QString(QChar(31))) return false;
    return true;  // the information separators 28 to 31
}

// Reads a sign and the digits after it and stops at the first other character: "12.7" gives 12,
// "-3px" gives -3, and empty text or "abc" gives 0.
int64_t wholeNumberOf(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    const bool negative = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    int64_t value = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        // The limit is tested before multiplying, since signed overflow is undefined: after
        // 922337203685477580 a 7 still fits, an 8 does not.
        const int digit = t[i].unicode() - u'0';
        // Beyond 64 bits the value stays at its limit.
        if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

ControlTable::ControlTable(QWidget& dialog, const std::vector<GroupBoxDesign>& groups,
                           std::vector<ControlDesign> designs, std::function<void(int row)> changed)
    : designs_(std::move(designs)), changed_(std::move(changed)) {
    // The boxes come first because containerOf looks for a control's parent among them. All places
    // in the designs are in the dialog's coordinates.
    for (const GroupBoxDesign& design : groups) {
        auto* box = new QGroupBox(design.caption, &dialog);
        box->setObjectName(design.name);
        box->setFont(bold(box->font(), design.captionPixelSize));
        box->setGeometry(design.place);
        groups_.push_back(box);
    }
    // A control inside a group box is placed relative to it.
    auto containerOf = [this, &dialog](const QRect& place) {
        QWidget* parent = &dialog;
        // A place must lie wholly inside a box to count; of several boxes that hold it, the last
        // one wins.
        for (QGroupBox* box : groups_)
            if (box->geometry().contains(place)) parent = box;
        return parent;
    };
    auto originOf = [&dialog](const QWidget* parent) {
        return parent == &dialog ? QPoint() : parent->pos();
    };
    for (const ControlDesign& design : designs_) {
        QWidget* parent = containerOf(design.place);
        // The row is the number of controls made so far, and the control's handler keeps it for
        // good, so the vectors must grow in step and never be reordered.
        QWidget* control = create(design, *parent, originOf(parent), int(controls_.size()));
        controls_.push_back(control);
        QLineEdit* field = nullptr;
        if (design.valueField) {
            QWidget* fieldParent = containerOf(design.valueField->place);
            // Made after the control, since it hooks onto the slider. Its handler is thus
            // connected second: changed_ runs before the field shows the new number.
            field = createValueField(design, control, *fieldParent, originOf(fieldParent));
        }
        valueFields_.push_back(field);
    }
    // Captions one above the other keep one size: the smallest any of them needed.
    int smallest = std::numeric_limits<int>::max();
    for (QLabel* label : captions_)
        if (label) smallest = std::min(smallest, QFontInfo(label->font()).pixelSize());
    for (QLabel* label : captions_) {
        if (!label || QFontInfo(label->font()).pixelSize() == smallest) continue;
        QFont font = label->font();
        font.setPixelSize(smallest);
        label->setFont(font);
    }
}

QGroupBox* ControlTable::group(const QString& name) const {
    for (QGroupBox* box : groups_)
        if (box->objectName() == name) return box;
    return nullptr;
}

ControlTable::~ControlTable() {
    // The controls' handlers hold this table's address, so they have to go before it does. The
    // widgets must still exist here, which means the table has to be destroyed ahead of the
    // dialog's children.
    for (QWidget* control : controls_) {
        QObject::disconnect(control, nullptr, control, nullptr);
        // A radio group reports through its QButtonGroup, not through the box, so that link is cut
        // separately.
        if (auto* buttons =
                control->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly))
            QObject::disconnect(buttons, nullptr, buttons, nullptr);
    }
    for (QLineEdit* field : valueFields_)
        if (field) QObject::disconnect(field, nullptr, field, nullptr);
}

QString ControlTable::shownText(const ControlDesign& design, double value) {
    // With perShown 10 and shownOffset 0, position 15 shows as "1.5" and 20 as "2.0"; perShown 1
    // shows whole numbers. perShown must not be 0.
    const double shown = (value - design.shownOffset) / design.perShown;
    if (design.perShown == 1) return QString::number(qlonglong(std::llround(shown)));
    // The shortest text that reads back as the same number, with a point always.
    QString text = QString::number(shown, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QLineEdit* ControlTable::createValueField(const ControlDesign& design, QWidget* control,
                                          QWidget& parent, QPoint origin) {
    auto* field = new QLineEdit(shownText(design, design.initial), &parent);
    field->setObjectName(design.valueField->name);
    // The place is moved from the dialog's coordinates to the parent's: with a group box at 10,
    // 20, a place at 30, 50 becomes 20, 30.
    field->setGeometry(design.valueField->place.translated(-origin));
    field->setFont(bold(field->font(), 12));
    field->setAlignment(Qt::AlignCenter);
    field->setReadOnly(!design.valueField->editable);
    auto* slider = qobject_cast<QSlider*>(control);
    if (!slider) return field;
    // The number a field's text stands for, in slider positions; none when the
    // text is no number of the slider's range.
    auto positionOf = [design](const QString& text) -> std::optional<int> {
        bool ok = false;
        const double shown = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(shown)) return std::nullopt;
        const double v = shown * design.perShown + design.shownOffset;
        const double whole = std::round(v);
        // The small tolerance takes up binary rounding: with perShown 100, "0.29" comes to
        // 28.999999999999996 and counts as 29, while "0.295" comes to about 29.5 and is refused.
        // The range test keeps the cast to int within bounds.
        if (std::abs(v - whole) > 1e-6 || whole < design.minimum || whole > design.maximum)
            return std::nullopt;
        return int(whole);
    };
    // The design is copied into the handler, so this link does not depend on the table and may
    // outlive it. With perShown 10, a typed "1.50" already means 15; rewriting it as "1.5" would
    // swallow the zero.
    QObject::connect(slider, &QSlider::valueChanged, field, [field, design, positionOf](int v) {
        // Text being typed that already stands for this position stays as typed.
        if (field->hasFocus() && positionOf(field->text()) == v) return;
        field->setText(shownText(design, v));
    });
    if (!design.valueField->editable) return field;
    // Only digits, one point and a leading minus can be typed.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*(\\.[0-9]*)?")), field));
    QObject::connect(field, &QLineEdit::textEdited, field, [slider, positionOf](const QString& t) {
        // Text that is not yet a position, such as a lone "-", leaves the slider where it was.
        if (const std::optional<int> v = positionOf(t)) slider->setValue(*v);
    });
    // Leaving the field shows the slider's value again, whatever was left typed.
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, slider, design] {
        field->setText(shownText(design, slider->value()));
    });
    return field;
}

void ControlTable::showValue(int row) {
    if (QLineEdit* field = valueFields_[size_t(row)])
        field->setText(shownText(designs_[size_t(row)], value(row)));
}

QWidget* ControlTable::create(const ControlDesign& design, QWidget& parent, QPoint origin,
                              int row) {
    QLabel* label = nullptr;
    // A caption label is made only when it has a name; the null pushed otherwise keeps captions_
    // in step with the rows.
    if (!design.captionName.isEmpty()) {
        label = new QLabel(design.caption, &parent);
        label->setObjectName(design.captionName);
        if (design.boldCaption) label->setFont(bold(label->font()));
        fitText(*label, design.captionPlace.width());
        label->setGeometry(design.captionPlace.translated(-origin));
        label->setAlignment(design.captionAlignment);
    }
    captions_.push_back(label);

    // Qt's signals call back into the dialog: runGuarded keeps exceptions out
    // of the event loop.
    auto notify = [this, row] { runGuarded([this, row] { changed_(row); }); };
    QWidget* control = nullptr;
    switch (design.kind) {
        case ControlDesign::Kind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, &parent);
            slider->setRange(int(design.minimum), int(design.maximum));
            // The starting value is set before the connection is made, so building the controls
            // does not call changed_; the other kinds below keep the same order.
            slider->setValue(int(design.initial));
            slider->setSingleStep(design.lineStep);
            slider->setPageStep(design.pageStep);
            // Without live, valueChanged waits for the mouse release when the handle is dragged.
            slider->setTracking(design.live);
            slider->setTickPosition(QSlider::NoTicks);
            QObject::connect(slider, &QSlider::valueChanged, slider, notify);
            control = slider;
            break;
        }
        case ControlDesign::Kind::CheckBox: {
            auto* box = new QCheckBox(design.caption, &parent);
            box->setChecked(design.initial != 0);
            QObject::connect(box, &QCheckBox::toggled, box, notify);
            control = box;
            break;
        }
        case ControlDesign::Kind::Popup: {
            auto* popup = new QComboBox(&parent);
            popup->addItems(design.choices);
            popup->setCurrentIndex(int(design.initial));
            QObject::connect(popup, QOverload<int>::of(&QComboBox::currentIndexChanged), popup,
                             notify);
            control = popup;
            break;
        }
        case ControlDesign::Kind::Field: {
            auto* field =
                new QLineEdit(QString::number(design.initial, 'f', design.decimals), &parent);
            if (design.digitsOnly) {
                // The filter stops keys only; pasted text gets past it and is cut in the handler
                // below, where "12a4" becomes "124". The field owns the filter.
                field->installEventFilter(new DigitKeyFilter(field));
                // textEdited comes from the user only; cutting the text here is
                // code's own write and reports nothing further.
                QObject::connect(
                    field, &QLineEdit::textEdited, field, [field, notify](const QString& text) {
                        QString digits = text;
                        digits.remove(nonDigits());
                        if (digits != text) {
                            const int cursor = field->cursorPosition();
                            field->setText(digits);
                            // setText moves the cursor to the end, so it is put back, held within
                            // the shorter text.
                            field->setCursorPosition(std::min(cursor, int(digits.size())));
                        }
                        notify();
                    });
                control = field;
                break;
            }
            if (design.wholeNumber) {
                // Rewriting the text changes it once more, to itself: the chain ends.
                QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& t) {
                    const QString normal = QString::number(wholeNumberOf(t));
                    if (normal != t) field->setText(normal);
                });
                QObject::connect(field, &QLineEdit::editingFinished, field, notify);
                control = field;
                break;
            }
            auto* validator =
                new QDoubleValidator(design.minimum, design.maximum, design.decimals, field);
            validator->setNotation(QDoubleValidator::StandardNotation);
            validator->setLocale(QLocale::c());  // "1.5" in every locale, never "1,5"
            field->setValidator(validator);
            QObject::connect(field, &QLineEdit::editingFinished, field, notify);
            control = field;
            break;
        }
        case ControlDesign::Kind::RadioGroup: {
            auto* box = new QWidget(&parent);
            auto* rows = new QVBoxLayout(box);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            auto* buttons = new QButtonGroup(box);
            for (int i = 0; i < design.choices.size(); ++i) {
                auto* button = new QRadioButton(design.choices[i], box);
                rows->addWidget(button);
                // The id is the index in choices; value() and setValue() use it as the row's
                // number.
                buttons->addButton(button, i);
            }
            if (QAbstractButton* chosen = buttons->button(int(design.initial)))
                chosen->setChecked(true);
            // idClicked comes from clicks, so a button checked by setValue() reports nothing,
            // though the signal blocker there covers only the box.
            QObject::connect(buttons, &QButtonGroup::idClicked, buttons, notify);
            control = box;
            break;
        }
    }
    control->setObjectName(design.name);
    control->setGeometry(design.place.translated(-origin));
    return control;
}

QWidget* ControlTable::control(const QString& name) const {
    for (QWidget* c : controls_)
        if (c->objectName() == name) return c;
    for (QLineEdit* f : valueFields_)
        if (f && f->objectName() == name) return f;
    return nullptr;
}

QLabel* ControlTable::caption(const QString& name) const {
    for (QLabel* c : captions_)
        if (c && c->objectName() == name) return c;
    return nullptr;
}

double ControlTable::value(int row) const {
    // row must be a valid index, as it is used unchecked. The casts below rely on create() having
    // made the widget that belongs to this kind.
    const ControlDesign& design = designs_[size_t(row)];
    QWidget* c = control(row);
    switch (design.kind) {
        case ControlDesign::Kind::Slider:
            return static_cast<QSlider*>(c)->value();
        case ControlDesign::Kind::CheckBox:
            return static_cast<QCheckBox*>(c)->isChecked() ? 1 : 0;
        case ControlDesign::Kind::Popup:
            return static_cast<QComboBox*>(c)->currentIndex();
        case ControlDesign::Kind::RadioGroup:
            return c->findChild<QButtonGroup*>()->checkedId();
        case ControlDesign::Kind::Field: {
            // Not clamped to the design's range, unlike the other fields: a number too large comes
            // back as it is, up to 1e15.
            if (design.digitsOnly) return digitsValue(static_cast<QLineEdit*>(c)->text());
            if (design.wholeNumber)
                return std::clamp(double(wholeNumberOf(static_cast<QLineEdit*>(c)->text())),
                                  design.minimum, design.maximum);
            // Unreadable or out-of-range text counts as the nearest value allowed,
            // never as NaN or infinity.
            bool ok = false;
            const double v = static_cast<QLineEdit*>(c)->text().toDouble(&ok);
            // Empty text gives the initial value; 300 in a range of 0 to 255 gives 255.
            if (!ok || !std::isfinite(v)) return design.initial;
            return std::clamp(v, design.minimum, design.maximum);
        }
    }
    return 0;
}

void ControlTable::setValue(int row, double value) {
    const ControlDesign& design = designs_[size_t(row)];
    QWidget* c = control(row);
    // Keeps changed_ from being called for a value the program sets itself.
    const QSignalBlocker quiet(c);
    switch (design.kind) {
        case ControlDesign::Kind::Slider:
            static_cast<QSlider*>(c)->setValue(int(std::lround(value)));
            break;
        case ControlDesign::Kind::CheckBox:
            static_cast<QCheckBox*>(c)->setChecked(value != 0);
            break;
        case ControlDesign::Kind::Popup:
            static_cast<QComboBox*>(c)->setCurrentIndex(int(std::lround(value)));
            break;
        case ControlDesign::Kind::Field:
            static_cast<QLineEdit*>(c)->setText(QString::number(value, 'f', design.decimals));
            break;
        case ControlDesign::Kind::RadioGroup:
            if (QAbstractButton* chosen =
                    c->findChild<QButtonGroup*>()->button(int(std::lround(value))))
                chosen->setChecked(true);
            break;
    }
    // The blocked slider cannot update its number field, so it is done here. The value is read
    // back from the control: a slider that ends at 255 shows 255 when given 300.
    showValue(row);
}
