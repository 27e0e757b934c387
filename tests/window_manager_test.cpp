#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

// The viewer under a real X server with a real window manager, both started
// here: what a window manager does to minimised windows cannot be seen on the
// offscreen platform the other tests run on.

namespace {

constexpr int kWaitMs = 8000;

QString runToEnd(QProcess& process, const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished();
}

// Whether `condition` holds before the deadline, asked again every few
// milliseconds.
bool becomesTrue(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(kWaitMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(30);
    }
    return true;
}

// An X server on a display nobody else uses (it picks a free one and says
// which), with a window manager; both end with the session.
class XSession {
public:
    explicit XSession(const QString& windowManager) : windowManager_(windowManager) {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QDeadlineTimer deadline(kWaitMs);
        while (!server_.canReadLine() && server_.state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            server_.waitForReadyRead(100);
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (number.isEmpty()) return;
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("HOME"), home_.path());  // the manager's settings
        manager_.setProcessEnvironment(environment_);
        manager_.start(windowManager, {});
        ready_ = becomesTrue([this] {
            return manager_.state() != QProcess::NotRunning &&
                   run(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(QStringLiteral("window id"));
        });
    }
    ~XSession() {
        stop(manager_);
        stop(server_);
    }

    bool ready() const { return ready_; }
    const QString& windowManager() const { return windowManager_; }
    const QProcessEnvironment& environment() const { return environment_; }

    // What an X client program prints.
    QString run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment_);
        return runToEnd(process, program, arguments);
    }

private:
    QString windowManager_;
    QProcess server_, manager_;
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    bool ready_ = false;
};

// The viewer, in its own process, with the modal window a menu item opens.
class ViewerWithModalWindow {
public:
    ViewerWithModalWindow(const XSession& x, const QString& menuItem, bool maximised) {
        viewer_.setProcessEnvironment(x.environment());
        QStringList arguments{menuItem};
        if (maximised) arguments << QStringLiteral("--maximised");
        viewer_.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/vexlo-modal-window-viewer"),
            arguments);
        const QRegularExpression idLine(QStringLiteral("^(main|modal) (\\d+)$"));
        becomesTrue([&] {
            viewer_.waitForReadyRead(30);
            while (viewer_.canReadLine()) {
                const auto match = idLine.match(QString::fromLatin1(viewer_.readLine()).trimmed());
                if (!match.hasMatch()) continue;
                const QString id =
                    QStringLiteral("0x") + QString::number(match.captured(2).toULongLong(), 16);
                (match.captured(1) == QStringLiteral("main") ? main : modal) = id;
            }
            return !modal.isEmpty() || viewer_.state() == QProcess::NotRunning;
        });
    }
    ~ViewerWithModalWindow() { stop(viewer_); }

    QString main, modal;  // X window ids, "0x..."

private:
    QProcess viewer_;
};

// What the user sees of the two windows: each as the window manager keeps it
// (WM_STATE), the main window maximised or not, and whether the modal window is
// the active one and above the main window.
QString seen(const XSession& x, const ViewerWithModalWindow& viewer) {
    const auto properties = [&x](const QStringList& where) {
        return x.run(
            QStringLiteral("xprop"),
            where + QStringList{QStringLiteral("WM_STATE"), QStringLiteral("_NET_WM_STATE"),
                                QStringLiteral("_NET_ACTIVE_WINDOW"),
                                QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    };
    const auto state = [](const QString& properties) {
        return properties.contains(QStringLiteral("state: Iconic"))   ? QStringLiteral("minimised")
               : properties.contains(QStringLiteral("state: Normal")) ? QStringLiteral("shown")
                                                                      : QStringLiteral("unmanaged");
    };
    const auto windows = [](const QString& properties, const char* name) {
        QList<qulonglong> ids;
        const QRegularExpression line(QLatin1Char('^') + QLatin1String(name) +
                                          QStringLiteral("\\(WINDOW\\): window id # (.*)$"),
                                      QRegularExpression::MultilineOption);
        for (const QString& id : line.match(properties).captured(1).split(QLatin1Char(',')))
            ids << id.trimmed().toULongLong(nullptr, 16);
        return ids;
    };
    const QString main = properties({QStringLiteral("-id"), viewer.main});
    const QString modal = properties({QStringLiteral("-id"), viewer.modal});
    const QString root = properties({QStringLiteral("-root")});
    const qulonglong mainId = viewer.main.toULongLong(nullptr, 16);
    const qulonglong modalId = viewer.modal.toULongLong(nullptr, 16);

    QString text = QStringLiteral("main ") + state(main);
    if (main.contains(QStringLiteral("MAXIMIZED_HORZ"))) text += QStringLiteral(" maximised");
    text += QStringLiteral(", modal ") + state(modal);
    if (windows(root, "_NET_ACTIVE_WINDOW") == QList<qulonglong>{modalId})
        text += QStringLiteral(" active");
    const QList<qulonglong> bottomToTop = windows(root, "_NET_CLIENT_LIST_STACKING");
    if (bottomToTop.indexOf(modalId) > bottomToTop.indexOf(mainId))
        text += QStringLiteral(" on top");
    return text;
}

}  // namespace

// A modal window with a minimise box takes the program down with it; however
// the window manager brings back any window of the program, all come back, the
// modal window active and on top, the main window as it was.
TEST(WindowManager, AMinimisedModalWindowComesBackWithTheProgram) {
    struct Setting {
        const char* windowManager;
        const char* menuItem;  // a dialog (Barcode Generator) or a plain window (Camera Capture)
        bool maximised;        // the main window's state before
    };
    const Setting settings[] = {
        {"openbox", "FileCameraCapture", false},
        {"openbox", "ImageInfoGenerateBarcode", true},
        {"icewm", "ImageInfoGenerateBarcode", false},
        {"icewm", "FileCameraCapture", true},
    };
    struct Way {
        const char* what;
        std::function<QStringList(const ViewerWithModalWindow&)> command;
    };
    const Way ways[] = {
        {"main window activated",
         [](const auto& viewer) {
             return QStringList{QStringLiteral("wmctrl"), QStringLiteral("-i"),
                                QStringLiteral("-a"), viewer.main};
         }},
        {"main window mapped",
         [](const auto& viewer) {
             return QStringList{QStringLiteral("xdotool"), QStringLiteral("windowmap"),
                                viewer.main};
         }},
        {"main window's state changed",
         [](const auto& viewer) {
             return QStringList{QStringLiteral("wmctrl"), QStringLiteral("-i"),
                                QStringLiteral("-r"),     viewer.main,
                                QStringLiteral("-b"),     QStringLiteral("remove,hidden")};
         }},
        {"modal window activated",
         [](const auto& viewer) {
             return QStringList{QStringLiteral("wmctrl"), QStringLiteral("-i"),
                                QStringLiteral("-a"), viewer.modal};
         }},
    };
    std::unique_ptr<XSession> session;  // one for the settings of each window manager
    for (const Setting& setting : settings) {
        SCOPED_TRACE(testing::Message() << setting.windowManager << ", " << setting.menuItem
                                        << (setting.maximised ? ", maximised" : ""));
        const QString windowManager = QString::fromLatin1(setting.windowManager);
        if (!session || session->windowManager() != windowManager) {
            session.reset();
            session = std::make_unique<XSession>(windowManager);
        }
        const XSession& x = *session;
        ASSERT_TRUE(x.ready()) << "no X server or window manager";
        const QString maximised = setting.maximised ? QStringLiteral(" maximised") : QString();
        // Maximised or not: the window manager may forget it while the window is minimised.
        const QRegularExpression minimised(
            QStringLiteral("^main minimised( maximised)?, modal minimised"));
        const QString back = QStringLiteral("main shown") + maximised +
                             QStringLiteral(", modal shown active on top");
        std::unique_ptr<ViewerWithModalWindow> viewer;
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            // A new viewer after a way that failed: each way from the same start.
            if (!viewer || seen(x, *viewer) != back) {
                viewer.reset();
                viewer = std::make_unique<ViewerWithModalWindow>(
                    x, QString::fromLatin1(setting.menuItem), setting.maximised);
            }
            ASSERT_FALSE(viewer->modal.isEmpty()) << "the modal window did not show";
            ASSERT_TRUE(becomesTrue([&] { return seen(x, *viewer) == back; }))
                << seen(x, *viewer).toStdString();

            x.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), viewer->modal});
            const bool wentDown = becomesTrue([&] { return seen(x, *viewer).contains(minimised); });
            EXPECT_TRUE(wentDown) << seen(x, *viewer).toStdString();
            if (!wentDown) continue;

            const QStringList command = way.command(*viewer);
            x.run(command.front(), command.mid(1));
            EXPECT_TRUE(becomesTrue([&] { return seen(x, *viewer) == back; }))
                << seen(x, *viewer).toStdString();
        }
    }
}
