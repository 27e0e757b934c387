#include "dialogs/common/ControlTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "app/ExceptionGuard.h"

namespace {
QFont bold(QFont font, int pixelSize = 0) {
    font.setBold(true);
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    return font;
}
}  // namespace

int64_t wholeNumberOf(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    const bool negative = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    int64_t value = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        const int digit = t[i].unicode() - u'0';
        // Beyond 64 bits the value stays at its limit.
        if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

ControlTable::ControlTable(QWidget& dialog, const std::vector<GroupBoxDesign>& groups,
                           std::vector<ControlDesign> designs, std::function<void()> changed)
    : designs_(std::move(designs)), changed_(std::move(changed)) {
    for (const GroupBoxDesign& design : groups) {
        auto* box = new QGroupBox(design.caption, &dialog);
        box->setObjectName(design.name);
        box->setFont(bold(box->font(), design.captionPixelSize));
        box->setGeometry(design.place);
        groups_.push_back(box);
    }
    for (const ControlDesign& design : designs_) {
        // A control inside a group box is placed relative to it.
        QWidget* parent = &dialog;
        for (QGroupBox* box : groups_)
            if (box->geometry().contains(design.place)) parent = box;
        const QPoint origin = parent == &dialog ? QPoint() : parent->pos();
        controls_.push_back(create(design, *parent, origin));
    }
}

QGroupBox* ControlTable::group(const QString& name) const {
    for (QGroupBox* box : groups_)
        if (box->objectName() == name) return box;
    return nullptr;
}

ControlTable::~ControlTable() {
    for (QWidget* control : controls_) QObject::disconnect(control, nullptr, control, nullptr);
}

QWidget* ControlTable::create(const ControlDesign& design, QWidget& parent, QPoint origin) {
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
    auto notify = [this] { runGuarded([this] { changed_(); }); };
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
            field->setValidator(validator);
            QObject::connect(field, &QLineEdit::editingFinished, field, notify);
            control = field;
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
        case ControlDesign::Kind::Field: {
            if (design.wholeNumber)
                return std::clamp(double(wholeNumberOf(static_cast<QLineEdit*>(c)->text())),
                                  design.minimum, design.maximum);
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
    }
}
