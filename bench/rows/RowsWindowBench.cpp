// Prints the window's figures with the rows, start bar and picker in place: time from launch
// to the first frame while the catalog is still loading, resident memory with 100 products,
// the time a theme switch takes to rebuild and draw the window, and the frame rate while the
// list of 100 products scrolls. Needs a display (xvfb-run); see run.sh.
//
// With the argument "launch" it measures the program's own start instead: the steps of
// app/main.cpp with the real rack, which starts fetching the catalog as the window shows,
// up to the first frame. That runs in a process of its own so that nothing else has been
// loaded or drawn before.
#include "../../tests/ui/RowsFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <platform/process/TlsTrust.h>
#include <themes/ThemeStore.h>
#include <ui/painting/PanelFonts.h>
#include <ui/painting/WindowRendering.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Ostrel_RackPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_BackdropPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_RulesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_PaintingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_PiecesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_ViewsPlugin)

namespace {

// Milliseconds since the kernel started this process, so loading the program counts too.
double sinceLaunch() {
    QFile stat(u"/proc/self/stat"_qs);
    QFile uptime(u"/proc/uptime"_qs);
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return (now - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

double residentMB() {
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

// Runs the event loop until the window has presented one more frame.
void waitForFrame(QQuickWindow* window) {
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
}

QList<RackItem> products(int count) {
    QList<RackItem> rows;
    for (int i = 0; i < count; ++i) {
        const char* statuses[] = {"update", "notInstalled", "upToDate", "fromAppStore"};
        rows.append(RowsFixture::row(u"product-%1"_qs.arg(i), QString::fromLatin1(statuses[i % 4]),
                                     i % 3 == 0 ? u"pack"_qs : u"app"_qs));
    }
    return rows;
}

// Switches the theme a dozen times and reports how long the window took to be rebuilt and
// drawn in the new colours.
QString themeSwitch(QQuickWindow* window) {
    QList<double> switches;
    QList<double> rebuilds;
    const QStringList themes{u"ivory"_qs, u"zebra"_qs, u"deep-field"_qs, u"default"_qs};
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer timer;
        timer.start();
        ThemeStore::shared()->use(QVariant(themes[i % themes.size()]));
        rebuilds.append(timer.nsecsElapsed() / 1e6);
        waitForFrame(window);
        switches.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(switches.begin(), switches.end());
    std::sort(rebuilds.begin(), rebuilds.end());
    return u"rebuilt and drawn: median %1 ms, worst %2 ms (target 100; of which rebuilding "
           u"the items: median %3 ms)"_qs.arg(switches[switches.size() / 2])
               .arg(switches.last())
               .arg(rebuilds[rebuilds.size() / 2]);
}

// Starts the program's window as app/main.cpp does and reports its first frame.
int launch(QTextStream& out, double started) {
    QGuiApplication::setOrganizationName(QStringLiteral("Velkaro Audio"));
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    WindowRendering::choose();
    PanelFonts::install();
    TlsTrust::addBuildRoot();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const double ready = sinceLaunch();
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Ui/Views/Main.qml")));
    const double built = sinceLaunch();
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window == nullptr) {
        out << "the window did not load" << Qt::endl;
        return 1;
    }
    waitForFrame(window);
    const double firstFrame = sinceLaunch();
    const QObject* view = window->findChild<QObject*>(u"rackView"_qs);
    const int phase = view->property("rack").value<QObject*>()->property("phaseKind").toInt();
    out << "first frame of the program: " << firstFrame << " ms after launch (target 300), "
        << (phase == 1 ? "catalog loading" : "catalog no longer loading") << "; " << residentMB()
        << " MB resident" << Qt::endl;
    out << "  of which: loading the program " << started << " ms, starting Qt " << ready - started
        << " ms, building the window " << built - ready << " ms, drawing it " << firstFrame - built
        << " ms" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const double started = sinceLaunch();
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (app.arguments().value(1) == u"launch"_qs) {
        QTextStream out(stdout);
        return launch(out, started);
    }
    WindowRendering::choose();
    PanelFonts::install();
    ThemeStore::shared()->use(QVariant(u"default"_qs));
    QTextStream out(stdout);

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    FixtureRack fixture;
    FixtureRack* rack = &fixture;
    const std::unique_ptr<QQuickWindow> created = RowsFixture::makeWindow(engine, rack);
    QQuickWindow* window = created.get();
    if (window == nullptr) {
        return 1;
    }
    rack->setPhaseKind(RackInterface::Loading);
    waitForFrame(window);
    out << "first frame of the rows window alone, catalog loading: " << sinceLaunch()
        << " ms after launch; " << residentMB() << " MB resident" << Qt::endl;

    out << "theme switch, no rows yet, " << themeSwitch(window) << Qt::endl;

    const double withoutRows = residentMB();
    QElapsedTimer sinceRows;
    sinceRows.start();
    rack->setItems(products(100));
    rack->setPhaseKind(RackInterface::Ready);
    waitForFrame(window);
    waitForFrame(window);
    // Every row is kept, in view or not; the rows beyond the screen are made a few at a time
    // after the first frame. Memory counts once they all are.
    const auto everyRowMade = [window] {
        const QList<QQuickItem*> modules =
            RowsFixture::findAll(window->contentItem(), u"productRow"_qs);
        int big = 0;
        for (QQuickItem* row : modules) {
            big += row->property("big").toBool() ? 1 : 0;
        }
        return big;
    };
    while (everyRowMade() < 100 && sinceRows.elapsed() < 20000) {
        waitForFrame(window);
    }
    out << "every one of 100 rows made " << sinceRows.elapsed() << " ms after they came ("
        << everyRowMade() << " made)" << Qt::endl;
    out << "resident memory, 100 products: " << residentMB() << " MB (target 150; " << withoutRows
        << " MB before the rows came)" << Qt::endl;

    out << "theme switch, 100 products, " << themeSwitch(window) << Qt::endl;

    QQuickItem* list = RowsFixture::findOne(window->contentItem(), u"productList"_qs);
    const double most = list->property("contentHeight").toDouble() - list->height();
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    QElapsedTimer scrolling;
    scrolling.start();
    while (scrolling.elapsed() < 3000) {
        const double phase = (scrolling.elapsed() % 1500) / 1500.0;
        list->setProperty("contentY", most * phase);
        waitForFrame(window);
    }
    out << "scrolling 100 products: " << frames * 1000.0 / scrolling.elapsed()
        << " frames per second (the backdrop draws at most 20)" << Qt::endl;
    return 0;
}
