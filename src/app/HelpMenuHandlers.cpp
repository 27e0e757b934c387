// Help menu.
#include "app/winImageViewer.h"

bool winImageViewer::HelpUserDocumentation_Action() { return true; }  // not built yet
bool winImageViewer::HelpBarSymbologies_Action() { return true; }  // not built yet
bool winImageViewer::HelpAbout_Action() { return true; }  // not built yet
bool winImageViewer::HelpLicenseAgreement_Action() { return true; }  // not built yet
