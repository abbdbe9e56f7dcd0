#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>
#include <memory>
#include <platform/process/TlsTrust.h>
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

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Velkaro Audio"));
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    // Closing the one window ends the program at once, also during an install run.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    WindowRendering::choose();
    PanelFonts::install();
    TlsTrust::addBuildRoot();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    const QUrl mainWindow(QStringLiteral("qrc:/Ostrel/Ui/Views/Main.qml"));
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
