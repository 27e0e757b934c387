#include "dialogs/adjust/winBlur.h"

#include <QGroupBox>
#include <QLabel>
#include <QSlider>

#include "app/ExceptionGuard.h"
#include "app/winImageViewer.h"
#include "imaging/effects/Effects.h"

winBlur::winBlur() : PreviewDialogBase(QSize(667, 428)) {
    createCanvases(QRect(10, 10, 320, 283), QRect(335, 10, 320, 283));

    GroupBox1_ = new QGroupBox(QStringLiteral("Gaussian Blur"), this);
    GroupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1_->font();
    bold.setBold(true);
    GroupBox1_->setFont(bold);
    GroupBox1_->setGeometry(10, 305, 486, 103);

    // Places inside the group box, from the design's window coordinates.
    lblRadius_ = new QLabel(QStringLiteral("Radius:"), GroupBox1_);
    lblRadius_->setObjectName(QStringLiteral("lblRadius"));
    lblRadius_->setGeometry(53 - 10, 356 - 305, 48, 20);

    slRadius_ = new QSlider(Qt::Horizontal, GroupBox1_);
    slRadius_->setObjectName(QStringLiteral("slRadius"));
    slRadius_->setRange(0, 100);
    slRadius_->setValue(30);
    slRadius_->setSingleStep(1);
    slRadius_->setPageStep(20);
    slRadius_->setTracking(true);
    slRadius_->setTickPosition(QSlider::NoTicks);
    slRadius_->setGeometry(113 - 10, 356 - 305, 360, 23);
    connect(slRadius_, &QSlider::valueChanged, this,
            [this] { runGuarded([this] { slRadius_ValueChanged(); }); });

    createButtons(QRect(515, 379, 60, 29), QRect(587, 379, 60, 29));
}

void winBlur::Event_Opening() {
    DocumentState& doc = mainWindow().doc();
    setWindowTitle(doc.WindowTitles + QStringLiteral(" - Blur"));
    SetPicture(doc.mypict);
    doc.radius = slRadius_->value();
}

void winBlur::slRadius_ValueChanged() {
    Modify();
}

void winBlur::Modify() {
    if (m_PictureSource.isNull()) return;
    // The preview is reduced: blur it by the radius scaled alike, so it shows
    // what the whole picture will look like.
    showPreview(imaging::effects::apply(
        m_PictureSource, imaging::effects::GaussianBlur{slRadius_->value() * previewScale()}));
}

void winBlur::writeParameters() {
    mainWindow().doc().radius = slRadius_->value();
}
