/*
 * Lays out a fixed-size window once and fills in its changing texts at each opening. The
 * constructor creates the controls and wires the buttons to their handlers; Event_Opening() then
 * supplies the title, version, credits and picture and centres the window. The donation picture is
 * a label, so its clicks arrive through eventFilter() instead of a signal. Both web addresses go
 * out through the ui() service, and the licence button brings up a separate window.
 */
#include "info/winAbout.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "app/DefaultInstance.h"
#include "app/UiServices.h"
#include "app/VexloImageViewer.h"
#include "app/ViewerHost.h"
#include "info/AboutLinks.h"
#include "info/DonatePayPal.h"
#include "info/LibraryCredits.h"
#include "info/WindowPlacement.h"
#include "info/winLicense.h"

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& place, int pointSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps Qt from guessing: a text that looks like HTML would otherwise be rendered
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    return button;
}

}  // namespace

// With no parent it is a window of its own. The customised hints ask for a title bar only, without
// a close button, which leaves OK as the visible way out.
winAbout::winAbout()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("winAbout"));
    // The controls below have absolute positions and no layout, so the window must not change
    // size.
    setFixedSize(520, 430);

    lblProgramName_ = makeLabel(this, "lblProgramName", {20, 16, 480, 34}, 20, true);
    lblVersion_ = makeLabel(this, "lblVersion", {20, 52, 480, 22}, 11, false);
    lblCopyright_ = makeLabel(this, "lblCopyright", {20, 74, 480, 22}, 10, false);

    btnWebSite_ = makeButton(
        this, "btnWebSite", QStringLiteral("Visit the Vexlo Software web site"), {14, 98, 300, 26});
    // Flat style, hand cursor and style sheet together make the button look like a link while it
    // keeps its clicked signal.
    btnWebSite_->setFlat(true);
    btnWebSite_->setCursor(Qt::PointingHandCursor);
    btnWebSite_->setToolTip(QString::fromLatin1(about_links::kMakerWebSite));
    btnWebSite_->setStyleSheet(
        QStringLiteral("QPushButton { color: #1A5FB4; text-decoration: underline; border: none;"
                       " text-align: left; padding-left: 6px; }"));
    connect(btnWebSite_, &QPushButton::clicked, this, [this] { btnWebSite_Pressed(); });

    lblCreditsTitle_ = makeLabel(this, "lblCreditsTitle", {20, 134, 480, 20}, 10, true);
    lblCreditsTitle_->setText(QStringLiteral("Built with:"));
    lblCredits_ = makeLabel(this, "lblCredits", {32, 156, 470, 116}, 10, false);
    lblCredits_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    imgDonate_ = new QLabel(this);
    imgDonate_->setObjectName(QStringLiteral("imgDonate"));
    imgDonate_->setGeometry(20, 280, 190, 105);
    imgDonate_->setCursor(Qt::PointingHandCursor);
    imgDonate_->setToolTip(QString::fromLatin1(about_links::kDonationPage));
    // A QLabel has no clicked signal; the filter lets this window see the label's mouse events.
    imgDonate_->installEventFilter(this);

    lblDonate_ = makeLabel(this, "lblDonate", {226, 280, 274, 105}, 10, false);
    lblDonate_->setWordWrap(true);
    lblDonate_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblDonate_->setText(
        QStringLiteral("Vexlo Image Viewer is free. If it is useful to you, a donation helps "
                       "keep it going: click the picture to open the donation page."));

    btnLicense_ =
        makeButton(this, "btnLicense", QStringLiteral("License Agreement"), {20, 394, 160, 28});
    connect(btnLicense_, &QPushButton::clicked, this, [this] { btnLicense_Pressed(); });
    btnOK_ = makeButton(this, "btnOK", QStringLiteral("OK"), {420, 394, 80, 28});
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, [this] { btnOK_Pressed(); });
}

void winAbout::Event_Opening() {
    setWindowTitle(viewerHost().titleBase() + QStringLiteral(" - About"));
    lblProgramName_->setText(VexloImageViewer::PackageInfo());
    lblVersion_->setText(QStringLiteral("Version ") + VexloImageViewer::VersionText());
    lblCopyright_->setText(QStringLiteral("Copyright \u00A9 2026 ") +
                           VexloImageViewer::LongVersion() +
                           QStringLiteral(". Released under the MIT License."));
    // The label shows plain text, so line breaks separate the entries. Six lines share its 116
    // pixels, about 19 each; a longer list needs a taller label.
    lblCredits_->setText(libraryCredits().join(QLatin1Char('\n')));
    // If the picture could not be loaded, the label stays empty but keeps its place, and the next
    // opening asks for it again.
    imgDonate_->setPixmap(QPixmap::fromImage(DonatePayPal()));
    placeOverMainWindow(*this);
}

// Acts on the release of the left button over the picture and consumes that event. Everything else
// goes on to the base class. The type is tested before the cast, which is valid only for mouse
// events.
bool winAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgDonate_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        imgDonate_Pressed();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void winAbout::btnWebSite_Pressed() {
    ui().openUrl(QUrl(QString::fromLatin1(about_links::kMakerWebSite)));
}

void winAbout::imgDonate_Pressed() {
    ui().openUrl(QUrl(QString::fromLatin1(about_links::kDonationPage)));
}

void winAbout::btnLicense_Pressed() {
    QWidget& license = DefaultInstance<winLicense>::get();
    // The window may already be open behind others, where show() alone changes nothing; raising
    // and activating bring it to the front.
    license.show();
    license.raise();
    license.activateWindow();
}

void winAbout::btnOK_Pressed() {
    // Hiding keeps the window and its controls alive for the next opening.
    setVisible(false);
}
