// The animated backdrop's CPU share in a running window: one 820 x 600 window showing only
// CaseBackdrop for a few seconds, then the process's CPU time divided by the wall time.
// Target: under 15 % of one core. Run it on a display (Xvfb is fine):
//     xvfb-run -a -s '-screen 0 1280x800x24' build/bench/bench_backdrop_window [seconds]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <backdrop/CaseBackdrop.h>
#include <cstdio>
#include <ctime>
#include <ui/painting/WindowRendering.h>

namespace {

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // Drawn as the program draws its window.
    WindowRendering::choose();
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;

    QQuickWindow window;
    window.resize(820, 600);
    CaseBackdrop backdrop(window.contentItem());
    backdrop.setReduceMotion(false);
    backdrop.setSize(QSizeF(820, 600));
    window.show();

    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    // Let start-up settle before measuring.
    double cpuStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(2000, [&] {
        frames = 0;
        cpuStart = processSeconds();
        wall.start();
        QTimer::singleShot(int(seconds * 1000), [&] {
            const double elapsed = double(wall.nsecsElapsed()) / 1e9;
            const double cpu = processSeconds() - cpuStart;
            std::printf("backdrop window 820x600: %.1f s, %d frames (%.1f/s), CPU %.2f s = %.1f %% "
                        "of one core\n",
                        elapsed, frames, frames / elapsed, cpu, 100 * cpu / elapsed);
            application.quit();
        });
    });
    return application.exec();
}
