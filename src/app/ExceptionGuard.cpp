/*
 * Turns escaped exceptions into a message for the user: runGuarded catches, reportUnhandled shows,
 * describeException finds the words.
 */
#include "app/ExceptionGuard.h"

#include <Magick++.h>

#include <QDebug>
#include <new>

#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "imaging/LibraryMessages.h"

QString describeException(std::exception_ptr error) {
    try {
        // Needs a non-null `error`. The specific types are caught first because they derive from
        // std::exception, whose handler would otherwise take them.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory.");
    } catch (const Magick::Exception& e) {
        return imaging::userTextForMagickException(QString::fromLocal8Bit(e.what()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

void reportUnhandled(std::exception_ptr error) noexcept {
    try {
        // The user is told; the console is kept for what nobody else sees.
        const QString message = describeException(error);
        // Comes before the message, whose box is modal: the label would otherwise stay on until
        // the user closed it.
        if (ViewerHost* host = existingViewerHost()) host->WorkingOff();
        ui().showMessage(QStringLiteral("Error processing image: ") + message);
    } catch (...) {
        // Only logged, since an exception leaving this noexcept function would end the program.
        qWarning() << "Failed to report an error";
    }
}

bool runGuarded(const std::function<void()>& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        reportUnhandled(std::current_exception());
        return false;
    }
}
