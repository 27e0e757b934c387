#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <memory>

#include "support/Deadlines.h"

// The viewer under a real X server with a real window manager, both started
// here: what a window manager does to minimised windows cannot be seen on the
// offscreen platform the other tests run on.

namespace {

// What the test starts (an X server, a window manager, the viewer and its
// windows) is waited for as long as a busy machine may need; the waits end as
// soon as it is ready.
constexpr int kStartMs = 120000;
// The window manager's and the viewer's answer to a request: generous too, but
// shorter, as a fault makes the test wait this long for each answer missed.
constexpr int kAnswerMs = 30000;

// Whether `condition` holds before `waitMs` has passed; most conditions here
// ask another program, so they are asked every 30 ms.
bool becomesTrue(const std::function<bool()>& condition, int waitMs) {
    return fixtures::becomesTrue(condition, waitMs, 30);
}

QString runToEnd(QProcess& process, const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    if (!process.waitForFinished(kStartMs)) {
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

// An X server on a display nobody else uses (it picks a free one and says
// which), with a window manager; both end with the session.
class XSession {
public:
    explicit XSession(const QString& windowManager) : windowManager_(windowManager) {
        // No reset when its last client leaves: each look for the window
        // manager before it has come would reset the server, and a manager
        // that connects during a reset may end. Nothing reads the server's
        // messages while it runs: a full pipe would stop it.
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
             QStringLiteral("tcp"), QStringLiteral("-noreset")});
        becomesTrue(
            [this] {
                server_.waitForReadyRead(100);
                return server_.canReadLine() || server_.state() == QProcess::NotRunning;
            },
            kStartMs);
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (number.isEmpty()) {
            failure_ = QStringLiteral("the X server did not start");
            return;
        }
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("HOME"), home_.path());  // the manager's settings
        manager_.setProcessEnvironment(environment_);
        manager_.setProcessChannelMode(QProcess::ForwardedChannels);  // read by nobody here
        manager_.start(windowManager, {});
        const bool managing = becomesTrue(
            [this] {
                manager_.waitForFinished(0);  // to hear of its end
                return manager_.state() == QProcess::NotRunning ||
                       run(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                           .contains(QStringLiteral("window id"));
            },
            kStartMs);
        if (manager_.state() == QProcess::NotRunning)
            failure_ = windowManager + QStringLiteral(" ended before it took the screen");
        else if (!managing)
            failure_ = windowManager + QStringLiteral(" did not take the screen");
    }
    ~XSession() {
        stop(manager_);
        stop(server_);
    }

    // Empty once the server and its manager are ready, else which was not.
    const QString& failure() const { return failure_; }
    const QString& windowManager() const { return windowManager_; }
    const QProcessEnvironment& environment() const { return environment_; }

    // What an X client program prints.
    QString run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment_);
        return runToEnd(process, program, arguments);
    }
    QString run(const QStringList& command) const { return run(command.front(), command.mid(1)); }

private:
    QString windowManager_;
    QProcess server_, manager_;
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QString failure_;
};

// The viewer, in its own process, with the modal window a menu item opens.
class ViewerWithModalWindow {
public:
    ViewerWithModalWindow(const XSession& x, const QString& menuItem, bool maximised) {
        viewer_.setProcessEnvironment(x.environment());
        viewer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its window ids only
        QStringList arguments{menuItem};
        if (maximised) arguments << QStringLiteral("--maximised");
        viewer_.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/vexlo-modal-window-viewer"),
            arguments);
        const QRegularExpression idLine(QStringLiteral("^(main|modal) (\\d+)$"));
        becomesTrue(
            [&] {
                viewer_.waitForReadyRead(30);
                while (viewer_.canReadLine()) {
                    const auto match =
                        idLine.match(QString::fromLatin1(viewer_.readLine()).trimmed());
                    if (!match.hasMatch()) continue;
                    const QString id =
                        QStringLiteral("0x") + QString::number(match.captured(2).toULongLong(), 16);
                    (match.captured(1) == QStringLiteral("main") ? main : modal) = id;
                }
                return !modal.isEmpty() || viewer_.state() == QProcess::NotRunning;
            },
            kStartMs);
        if (modal.isEmpty())
            failure_ = viewer_.state() == QProcess::NotRunning
                           ? QStringLiteral("the viewer ended before its windows showed (%1)")
                                 .arg(viewer_.exitStatus() == QProcess::CrashExit
                                          ? QStringLiteral("crashed: ") + viewer_.errorString()
                                          : QStringLiteral("exit code %1").arg(viewer_.exitCode()))
                           : QStringLiteral("the viewer's main window and ") + menuItem +
                                 QStringLiteral(" did not show");
    }
    ~ViewerWithModalWindow() {
        resume();
        stop(viewer_);
    }

    // Empty once both windows show, else what did not.
    const QString& failure() const { return failure_; }
    // The viewer stopped and let go on: what the window manager does meanwhile
    // reaches the viewer all at once, after its own work, as on a busy machine.
    void hold() { ::kill(static_cast<pid_t>(viewer_.processId()), SIGSTOP); }
    void resume() {
        if (viewer_.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(viewer_.processId()), SIGCONT);
    }

    QString main, modal;  // X window ids, "0x..."

private:
    QProcess viewer_;
    QString failure_;
};

// What the user sees of the two windows: each as the window manager keeps it
// (WM_STATE), the main window maximised or not, which of the two is active,
// and whether the modal window is above the main window.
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
                                                                      : QStringLiteral("closed");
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
    const QList<qulonglong> active = windows(root, "_NET_ACTIVE_WINDOW");
    if (active == QList<qulonglong>{mainId}) text += QStringLiteral(" active");
    text += QStringLiteral(", modal ") + state(modal);
    if (active == QList<qulonglong>{modalId}) text += QStringLiteral(" active");
    const QList<qulonglong> bottomToTop = windows(root, "_NET_CLIENT_LIST_STACKING");
    if (bottomToTop.contains(modalId) && bottomToTop.indexOf(modalId) > bottomToTop.indexOf(mainId))
        text += QStringLiteral(" on top");
    return text;
}

QStringList minimise(const QString& window) {
    return {QStringLiteral("xdotool"), QStringLiteral("windowminimize"), window};
}

QStringList activate(const QString& window) {
    return {QStringLiteral("wmctrl"), QStringLiteral("-i"), QStringLiteral("-a"), window};
}

QStringList closeBox(const QString& window) {
    return {QStringLiteral("wmctrl"), QStringLiteral("-i"), QStringLiteral("-c"), window};
}

}  // namespace

// A modal window with a minimise box takes the program down with it, and so
// does the main window; however the window manager brings back any window of
// the program, all come back, the modal window active and on top, the main
// window as it was. Once the modal window closes, the main window is shown and
// active.
TEST(WindowManager, AMinimisedModalWindowComesBackWithTheProgram) {
    struct Setting {
        const char* windowManager;
        // Whether the window manager minimises a dialog's main window with it:
        // IceWM leaves the main window on screen and active, so that its
        // activation asks the window manager for nothing, and the program
        // cannot tell it happened.
        bool minimisesTheOwner;
        const char* menuItem;  // Camera Capture or the Barcode Generator
        bool maximised;        // the main window's state before
    };
    const Setting settings[] = {
        {"openbox", true, "FileCameraCapture", false},
        {"openbox", true, "ImageInfoGenerateBarcode", true},
        {"icewm", false, "ImageInfoGenerateBarcode", false},
        {"icewm", false, "FileCameraCapture", true},
    };
    struct Way {
        const char* what;
        bool mainMinimised;  // else the modal window
        std::function<QStringList(const ViewerWithModalWindow&)> command;
    };
    const Way ways[] = {
        {"main window activated", false, [](const auto& viewer) { return activate(viewer.main); }},
        {"main window mapped", false,
         [](const auto& viewer) {
             return QStringList{QStringLiteral("xdotool"), QStringLiteral("windowmap"),
                                viewer.main};
         }},
        {"main window's state changed", false,
         [](const auto& viewer) {
             return QStringList{QStringLiteral("wmctrl"), QStringLiteral("-i"),
                                QStringLiteral("-r"),     viewer.main,
                                QStringLiteral("-b"),     QStringLiteral("remove,hidden")};
         }},
        {"modal window activated", false,
         [](const auto& viewer) { return activate(viewer.modal); }},
        {"main window minimised, then activated", true,
         [](const auto& viewer) { return activate(viewer.main); }},
    };
    constexpr int kRequestsBeforeTheAnswer = 3;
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
        ASSERT_TRUE(x.failure().isEmpty()) << x.failure().toStdString();
        const QString maximised = setting.maximised ? QStringLiteral(" maximised") : QString();
        // Maximised or not: the window manager may forget it while the window is minimised.
        const QRegularExpression minimised(
            QStringLiteral("^main minimised( maximised)?, modal minimised"));
        const QString back = QStringLiteral("main shown") + maximised +
                             QStringLiteral(", modal shown active on top");
        const auto seenNow = [&x](const ViewerWithModalWindow& viewer) {
            return seen(x, viewer).toStdString();
        };
        std::unique_ptr<ViewerWithModalWindow> viewer;
        // A new viewer after a way that failed: each way from the same start.
        const auto viewerBack = [&] {
            if (viewer && seen(x, *viewer) == back) return;
            viewer.reset();
            viewer = std::make_unique<ViewerWithModalWindow>(
                x, QString::fromLatin1(setting.menuItem), setting.maximised);
            ASSERT_TRUE(viewer->failure().isEmpty()) << viewer->failure().toStdString();
            ASSERT_TRUE(becomesTrue([&] { return seen(x, *viewer) == back; }, kStartMs))
                << seenNow(*viewer);
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            viewerBack();
            if (testing::Test::HasFatalFailure()) return;
            x.run(minimise(way.mainMinimised ? viewer->main : viewer->modal));
            const bool wentDown =
                becomesTrue([&] { return seen(x, *viewer).contains(minimised); }, kAnswerMs);
            EXPECT_TRUE(wentDown) << seenNow(*viewer);
            if (!wentDown) continue;
            x.run(way.command(*viewer));
            EXPECT_TRUE(becomesTrue([&] { return seen(x, *viewer) == back; }, kAnswerMs))
                << seenNow(*viewer);
        }
        // A request that comes while the program is being minimised: the viewer
        // held, so that it hears of the minimising only after the request.
        for (int request = 0; request < kRequestsBeforeTheAnswer; ++request) {
            SCOPED_TRACE(testing::Message() << "request before the answer, " << request + 1);
            viewerBack();
            if (testing::Test::HasFatalFailure()) return;
            viewer->hold();
            x.run(minimise(viewer->modal));
            EXPECT_TRUE(becomesTrue(
                [&] {
                    return x
                        .run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), viewer->modal, QStringLiteral("WM_STATE")})
                        .contains(QStringLiteral("state: Iconic"));
                },
                kAnswerMs));
            x.run(activate(setting.minimisesTheOwner ? viewer->main : viewer->modal));
            viewer->resume();
            EXPECT_TRUE(becomesTrue([&] { return seen(x, *viewer) == back; }, kAnswerMs))
                << seenNow(*viewer);
        }
        // Closed while shown, and while minimised with the program.
        for (const bool whileMinimised : {false, true}) {
            SCOPED_TRACE(whileMinimised ? "closed while minimised" : "closed");
            viewerBack();
            if (testing::Test::HasFatalFailure()) return;
            if (whileMinimised) {
                x.run(minimise(viewer->modal));
                EXPECT_TRUE(
                    becomesTrue([&] { return seen(x, *viewer).contains(minimised); }, kAnswerMs))
                    << seenNow(*viewer);
            }
            x.run(closeBox(viewer->modal));
            const QString mainActive =
                QStringLiteral("main shown") + maximised + QStringLiteral(" active, modal closed");
            EXPECT_TRUE(becomesTrue([&] { return seen(x, *viewer) == mainActive; }, kAnswerMs))
                << seenNow(*viewer);
            viewer.reset();  // its modal window is gone: the next case needs a new one
        }
    }
}
