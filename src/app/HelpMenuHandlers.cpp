// Help menu: the user guide in the browser and the three information windows,
// all modeless; none of them touches the picture.
#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include "app/DefaultInstance.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "barcodes/winHelpBarInfo.h"
#include "info/winAbout.h"
#include "info/winLicense.h"
#include "menus/MenuHandlerTable.h"

namespace {

// Shows a modeless window and brings it forward if it was open already.
void bringUp(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

static bool HelpUserDocumentation_Action(ViewerHost&) {
    // Only the program's own folder: never the working folder or anywhere else.
    // The browser reports a missing file itself; a system that cannot start one
    // at all is ours to report, with the path so the user can open it by hand.
    const QString guide =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("User.html"));
    if (!ui().openUrl(QUrl::fromLocalFile(guide))) {
        ui().showMessage(QStringLiteral("The user guide could not be opened in a web browser.\n"
                                        "It is the file %1")
                             .arg(QDir::toNativeSeparators(guide)));
    }
    return true;
}

static bool HelpBarSymbologies_Action(ViewerHost&) {
    bringUp(DefaultInstance<winHelpBarInfo>::get());
    return true;
}

static bool HelpAbout_Action(ViewerHost&) {
    bringUp(DefaultInstance<winAbout>::get());
    return true;
}

static bool HelpLicenseAgreement_Action(ViewerHost&) {
    bringUp(DefaultInstance<winLicense>::get());
    return true;
}

void addHelpCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("HelpUserDocumentation"), window, HelpUserDocumentation_Action);
    table.addItem(QStringLiteral("HelpBarSymbologies"), window, HelpBarSymbologies_Action);
    table.addItem(QStringLiteral("HelpAbout"), window, HelpAbout_Action);
    table.addItem(QStringLiteral("HelpLicenseAgreement"), window, HelpLicenseAgreement_Action);
}
