/*
 * Sets the application's identity and resources at construction, then passes event delivery
 * through a catch-all that turns escaped exceptions into reports.
 */
#include "app/VexloImageViewer.h"

#include "app/ExceptionGuard.h"
#include "app/ProgramResources.h"

VexloImageViewer::VexloImageViewer(int& argc, char** argv) : QApplication(argc, argv) {
    applyApplicationIdentity();
    useProgramResources();
}

QString VexloImageViewer::VersionText() {
    return QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

bool VexloImageViewer::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Taken inside the handler, since std::current_exception() is null once the handler has
        // ended.
        reportUnhandled(std::current_exception());
        return false;
    }
}

void applyApplicationIdentity() {
    QCoreApplication::setApplicationName(VexloImageViewer::PackageInfo());
    QCoreApplication::setOrganizationName(VexloImageViewer::LongVersion());
    QCoreApplication::setApplicationVersion(VexloImageViewer::ShortVersion());
}
