// The viewer as it starts, opening at once the modal window of the menu item
// named first on its command line (`--maximised` second: its main window
// maximised before). Once the modal window shows, it prints the X windows of
// the main window and of the modal window ("main <id>", "modal <id>"), for a
// test that works them through a real window manager.

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <memory>

#include "acquire/AcquireDevices.h"
#include "app/DefaultInstance.h"
#include "app/ParameterStore.h"
#include "app/VexloImageViewer.h"
#include "app/winImageViewer.h"
#include "support/FakeVideoSource.h"

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s menu-item [--maximised]\n", argv[0]);
        return 2;
    }
    const QString menuItem = QString::fromLocal8Bit(argv[1]);
    const bool maximised = argc > 2 && std::strcmp(argv[2], "--maximised") == 0;
    // Only the program name reaches Qt: the main window reads the command line.
    int qtArgc = 1;
    VexloImageViewer app(qtArgc, argv);
    winImageViewer& window = DefaultInstance<winImageViewer>::get();
    // No camera, as on a machine without one, whatever this one has.
    FakeCameraLog noCamera;
    window.parameters().get<AcquireDevices>().makeVideoSource = [&noCamera] {
        return std::make_unique<FakeVideoSource>(noCamera);
    };
    if (maximised) window.showMaximized();
    QTimer::singleShot(0, &window, [&window, menuItem] { window.chooseMenuItem(menuItem); });

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch, &window] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
        watch.stop();
        std::printf("main %llu\nmodal %llu\n", static_cast<unsigned long long>(window.winId()),
                    static_cast<unsigned long long>(modal->winId()));
        std::fflush(stdout);
    });
    watch.start(20);
    return app.exec();
}
