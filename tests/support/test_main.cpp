#include <gtest/gtest.h>

#include <QApplication>

#include "app/VexloImageViewer.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    // Only the program name reaches Qt: the main window reads the command line.
    int qtArgc = 1;
    VexloImageViewer app(qtArgc, argv);
    return RUN_ALL_TESTS();
}
