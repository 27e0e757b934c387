#pragma once

#include <QApplication>
#include <QString>

// The application object with the program's version data. It also is the last
// line of defence: an exception that escapes any event handler is reported to
// the user instead of terminating the program with the picture in it.
class VexloImageViewer : public QApplication {
    Q_OBJECT
public:
    VexloImageViewer(int& argc, char** argv);

    static constexpr int MajorVersion = 1;
    static constexpr int MinorVersion = 8;
    static constexpr int BugVersion = 0;
    static constexpr int NonReleaseVersion = 0;
    static constexpr int StageCode = 3;  // final release
    static QString ShortVersion() { return QStringLiteral("1.8.0.0"); }
    static QString LongVersion() { return QStringLiteral("Vexlo Software"); }
    static QString PackageInfo() { return QStringLiteral("Vexlo Image Viewer"); }
    // "1.8.0": the three version numbers joined by dots.
    static QString VersionText();

    bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the application's names and version on a QApplication made elsewhere (tests).
void applyApplicationIdentity();
