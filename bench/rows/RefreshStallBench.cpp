// The longest stall of the main thread while the window refreshes 300 installed products
// (one plugin and two pack expansions each; every plugin in the registry stand-in), served
// signed from 127.0.0.1 into a real rack, with the program's root view drawing it as the
// program does. A precise 1 ms timer runs on the main thread throughout; the longest gap
// between two of its ticks is the longest time the window could not answer the user.
// Three refreshes per window: the one that brings the rows, one with nothing changed, and
// one after a pack folder went missing (one row changes). Target: under 100 ms each.
// Needs a display (xvfb-run); prints the median and worst over five windows.
#include "../rack/InstalledCatalog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <memory>
#include <platform/process/TlsTrust.h>
#include <rack/Rack.h>
#include <themes/ThemeStore.h>
#include <ui/painting/PanelFonts.h>
#include <ui/painting/WindowRendering.h>

Q_IMPORT_QML_PLUGIN(Ostrel_RackPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_BackdropPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_RulesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_PaintingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_PiecesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_ViewsPlugin)

namespace {

constexpr int windows = 5;

// Runs the event loop until the window has presented one more frame.
void waitForFrame(QQuickWindow& window) {
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
}

// Runs the event loop for `ms` milliseconds.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Stall {
    // The longest gap between two ticks of the 1 ms timer, and the whole refresh.
    double longest = 0;
    double total = 0;
};

// Measures from `act` until the rack has left loading (when `refreshes`) and the window has
// drawn the result twice.
template <typename Act> Stall measure(Rack& rack, QQuickWindow& window, bool refreshes, Act act) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start();
    spin(20);
    last = clock.nsecsElapsed();
    longest = 0;
    const qint64 began = last;

    act();
    QEventLoop loop;
    QObject::connect(&rack, &Rack::phaseChanged, &loop, [&] {
        if (rack.phaseKind() != Rack::Loading) {
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (refreshes && rack.phaseKind() == Rack::Loading) {
        loop.exec();
    }
    const double total = double(clock.nsecsElapsed() - began) / 1e6;
    waitForFrame(window);
    waitForFrame(window);
    spin(20);
    // The last stretch up to now counts too.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return {double(longest) / 1e6, total};
}

QString figures(QList<double> values) {
    std::sort(values.begin(), values.end());
    return QStringLiteral("median %1 ms, worst %2 ms")
        .arg(values[values.size() / 2], 0, 'f', 1)
        .arg(values.last(), 0, 'f', 1);
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Set up as app/main.cpp sets up the program's window.
    WindowRendering::choose();
    PanelFonts::install();
    TlsTrust::addBuildRoot();
    ThemeStore::shared()->use(QVariant(QStringLiteral("default")));
    QTextStream out(stdout);

    InstalledCatalog catalog;
    const QString changing =
        QDir(catalog.installed.packs).filePath(QStringLiteral("Product 5 Pack 1"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QList<double> appear, unchanged, oneChanged, idle, appearTotal;
    for (int w = 0; w < windows; ++w) {
        Rack rack(catalog.options(catalog.installed));
        QQuickWindow window;
        window.resize(820, 600);
        // The program's root view, given the rack as the program's window gives it its own.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Ostrel/Ui/Views/RackView.qml")));
        std::unique_ptr<QObject> created(component.createWithInitialProperties(
            {{QStringLiteral("rack"), QVariant::fromValue<QObject*>(&rack)}}));
        auto* view = qobject_cast<QQuickItem*>(created.get());
        if (view == nullptr) {
            out << "the root view did not load: " << component.errorString() << Qt::endl;
            return 1;
        }
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(820, 600));
        window.show();
        waitForFrame(window);
        waitForFrame(window);

        // The window alone, for comparison: what the backdrop and the loading panel cost.
        idle.append(measure(rack, window, false, [] { spin(300); }).longest);
        const Stall first = measure(rack, window, true, [&] { rack.refresh(); });
        if (rack.phaseKind() != Rack::Ready ||
            rack.items().size() != InstalledCatalog::productCount) {
            out << "the refresh did not bring the rows" << Qt::endl;
            return 1;
        }
        appear.append(first.longest);
        appearTotal.append(first.total);
        unchanged.append(measure(rack, window, true, [&] { rack.refresh(); }).longest);
        QDir(changing).removeRecursively();
        oneChanged.append(measure(rack, window, true, [&] { rack.refresh(); }).longest);
        QDir().mkpath(changing);
    }
    out << "longest main-thread stall while the window refreshes 300 installed products (target "
           "under 100 ms):"
        << Qt::endl;
    out << "  the refresh that brings the rows: " << figures(appear) << " (whole refresh "
        << figures(appearTotal) << ")" << Qt::endl;
    out << "  a refresh with nothing changed:   " << figures(unchanged) << Qt::endl;
    out << "  a refresh with one row changed:   " << figures(oneChanged) << Qt::endl;
    out << "  the window idle, for comparison:  " << figures(idle) << Qt::endl;
    return 0;
}
