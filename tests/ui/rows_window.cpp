// Shows the root view over the fixture rack, ready with every kind of row, for checks that
// drive the running window from outside, such as the accessibility check over AT-SPI.
#include "RowsFixture.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTextStream>
#include <QtQml/QQmlExtensionPlugin>
#include <ui/PanelFonts.h>
#include <ui/WindowRendering.h>

Q_IMPORT_QML_PLUGIN(Ostrel_BackdropPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    WindowRendering::choose();
    PanelFonts::install();
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&engine);
    component.setData(RowsFixture::windowSource, QUrl(u"qrc:/fixture/RowsWindow.qml"_qs));
    std::unique_ptr<QObject> window(component.create());
    if (!window) {
        QTextStream(stderr) << component.errorString();
        return 1;
    }
    RowsFixture::fill(window->property("rack").value<QObject*>(), 2);
    return QGuiApplication::exec();
}
