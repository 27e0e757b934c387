#include <gtest/gtest.h>

#include <QApplication>

#include "app/VexloImageViewer.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says so each time a window uses what it lacks (size
// hints, raising): some three hundred lines a run that would bury a failure.
// Qt logs them in the default category, beside real warnings, so a logging rule
// cannot tell them apart; the text can.
bool isOffscreenLimitation(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    return type == QtWarningMsg && qstrcmp(context.category, "default") == 0 &&
           message.startsWith(QLatin1String("This plugin does not support "));
}

void dropOffscreenLimitations(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (!isOffscreenLimitation(type, context, message)) qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    // Only the program name reaches Qt: the main window reads the command line.
    int qtArgc = 1;
    VexloImageViewer app(qtArgc, argv);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        qtHandler = qInstallMessageHandler(dropOffscreenLimitations);
    return RUN_ALL_TESTS();
}
