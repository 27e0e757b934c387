#include "dialogs/common/ControlTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ExceptionGuard.h"

namespace {
QFont bold(QFont font, int pixelSize = 0) {
    font.setBold(true);
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    return font;
}

// Swallows the keys a digits-only field does not take, before the field sees them.
class DigitKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) return false;  // deletes, inserts nothing
        return !keyReachesDigitField(key->text());
    }
};

const QRegularExpression& nonDigits() {
    static const QRegularExpression pattern(QStringLiteral("[^0-9]"));
    return pattern;
}

// Field text of a digits-only field as a number; beyond any picture size
// the exact value no longer matters, only that it is out of range.
double digitsValue(const QString& text) {
    if (text.isEmpty()) return 0;
    if (text.size() > 15) return 1e15;
    return text.toDouble();
}
}  // namespace

bool keyReachesDigitField(const QString& keyText) {
    if (keyText.isEmpty()) return true;
    // Compared as strings, as a key of several characters is.
    if (keyText >= QLatin1String("0") && keyText <= QLatin1String("9")) return true;
    for (const char16_t code : {8, 9, 13, 27, 3, 22, 24})
        if (keyText == QString(QChar(code))) return true;
    if (keyText < QString(QChar(28))) return false;
    if (keyText > QString(QChar(31))) return false;
    return true;  // the information separators 28 to 31
}

ControlTable::ControlTable(QWidget& dialog, const GroupBoxDesign* group,
                           std::vector<ControlDesign> designs, std::function<void(int row)> changed)
    : designs_(std::move(designs)), changed_(std::move(changed)) {
    QWidget* parent = &dialog;
    QPoint origin;
    if (group) {
        group_ = new QGroupBox(group->caption, &dialog);
        group_->setObjectName(group->name);
        group_->setFont(bold(group_->font(), group->captionPixelSize));
        group_->setGeometry(group->place);
        parent = group_;
        origin = group->place.topLeft();
    }
    for (const ControlDesign& design : designs_) {
        // A control inside the group box is placed relative to it.
        const bool inside = group_ && group_->geometry().contains(design.place);
        controls_.push_back(create(design, inside ? *parent : dialog, inside ? origin : QPoint(),
                                   int(controls_.size())));
    }
}

ControlTable::~ControlTable() {
    for (QWidget* control : controls_) {
        QObject::disconnect(control, nullptr, control, nullptr);
        if (auto* buttons =
                control->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly))
            QObject::disconnect(buttons, nullptr, buttons, nullptr);
    }
}

QWidget* ControlTable::create(const ControlDesign& design, QWidget& parent, QPoint origin,
                              int row) {
    QLabel* label = nullptr;
    if (!design.captionName.isEmpty()) {
        label = new QLabel(design.caption, &parent);
        label->setObjectName(design.captionName);
        if (design.boldCaption) label->setFont(bold(label->font()));
        label->setGeometry(design.captionPlace.translated(-origin));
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
            slider->setValue(int(design.initial));
            slider->setSingleStep(design.lineStep);
            slider->setPageStep(design.pageStep);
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
                            field->setCursorPosition(std::min(cursor, int(digits.size())));
                        }
                        notify();
                    });
                control = field;
                break;
            }
            auto* validator =
                new QDoubleValidator(design.minimum, design.maximum, design.decimals, field);
            validator->setNotation(QDoubleValidator::StandardNotation);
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
                buttons->addButton(button, i);
            }
            if (QAbstractButton* chosen = buttons->button(int(design.initial)))
                chosen->setChecked(true);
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
    return nullptr;
}

QLabel* ControlTable::caption(const QString& name) const {
    for (QLabel* c : captions_)
        if (c && c->objectName() == name) return c;
    return nullptr;
}

double ControlTable::value(int row) const {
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
            if (design.digitsOnly) return digitsValue(static_cast<QLineEdit*>(c)->text());
            // Unreadable or out-of-range text counts as the nearest value allowed,
            // never as NaN or infinity.
            bool ok = false;
            const double v = static_cast<QLineEdit*>(c)->text().toDouble(&ok);
            if (!ok || !std::isfinite(v)) return design.initial;
            return std::clamp(v, design.minimum, design.maximum);
        }
    }
    return 0;
}

void ControlTable::setValue(int row, double value) {
    const ControlDesign& design = designs_[size_t(row)];
    QWidget* c = control(row);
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
}
