#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>
#include <installer/InstallError.h>
#include <installer/Recovery.h>
#include <memory>
#include <platform/TlsTrust.h>
#include <rack/RackOptions.h>
#include <ui/PanelFonts.h>
#include <ui/WindowRendering.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Ostrel_RackPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_BackdropPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

namespace {

// Finishes or undoes what an install run that died left, before any row reads what is
// installed. When another copy of the program holds the install lock, its run does this itself
// before it installs anything.
void recoverDeadRuns() {
    const Places places = RackOptions::standardInstaller().places;
    try {
        if (const std::optional<InstallLock> lock = InstallLock::tryTake(places.support)) {
            Recovery::recover(Recovery::stagingPlaces(places, RackOptions::defaultRunningBundle()),
                              QDir::tempPath(), *lock);
        }
    } catch (const InstallError&) {
        // Without a support folder there has been no install run to recover.
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Velkaro Audio"));
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    // Closing the one window ends the program at once, also during an install run.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    WindowRendering::choose();
    PanelFonts::install();
    TlsTrust::addBuildRoot();
    recoverDeadRuns();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    const QUrl mainWindow(QStringLiteral("qrc:/Ostrel/Ui/Main.qml"));
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreated, &app,
        [&mainWindow](QObject* created, const QUrl& url) {
            if (created == nullptr && url == mainWindow) {
                QCoreApplication::exit(1);
            }
        },
        Qt::QueuedConnection);
    engine->load(mainWindow);
    const int status = QGuiApplication::exec();
    // The window is gone; its rack removes the files of a job it gives up. Then the process
    // ends at once: an install step or a copy still running on a worker thread is not waited
    // for (the thread pool would), and what it leaves is recovered at the next start.
    engine.reset();
    ::_exit(status);
}
