/*
 * Builds a parentless window of fixed size with a read-only text field above one button, and fills
 * the field from a compiled-in resource once the opening step runs.
 */
#include "info/winLicense.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/ProgramResources.h"
#include "info/WindowPlacement.h"

winLicense::winLicense()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // close() also deletes the object, so it has to be created with new, and pointers to it are
    // invalid once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winLicense"));
    setWindowTitle(QStringLiteral("License Agreement"));
    setFixedSize(640, 460);

    txtLicense_ = new QPlainTextEdit(this);
    txtLicense_->setObjectName(QStringLiteral("txtLicense"));
    txtLicense_->setGeometry(10, 10, 620, 400);
    txtLicense_->setReadOnly(true);
    txtLicense_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab moves the focus on to the button, since the text field would otherwise keep the key.
    txtLicense_->setTabChangesFocus(true);

    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setGeometry(550, 420, 80, 28);
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, [this] { btnOK_Pressed(); });
}

QString winLicense::licenseTerms() {
    useProgramResources();
    QFile file(QStringLiteral(":/LICENSE"));
    // A resource that cannot be opened gives an empty string, and the window then opens with a
    // blank field.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll());
}

void winLicense::Event_Opening() {
    txtLicense_->setPlainText(licenseTerms());
    placeOverMainWindow(*this);
}

void winLicense::btnOK_Pressed() {
    close();
}
