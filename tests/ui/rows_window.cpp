// Shows the root view over the fixture rack, ready with every kind of row, for checks that
// drive the running window from outside, such as the accessibility check over AT-SPI. Given a
// number, it shows that many plain rows instead, "ROW-1" to "ROW-<number>".
#include "RowsFixture.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/QQmlExtensionPlugin>
#include <ui/painting/PanelFonts.h>
#include <ui/painting/WindowRendering.h>

Q_IMPORT_QML_PLUGIN(Ostrel_BackdropPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_RackPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_RulesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_PaintingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_PiecesPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_Ui_ViewsPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    WindowRendering::choose();
    PanelFonts::install();
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    FixtureRack rack;
    const std::unique_ptr<QQuickWindow> window = RowsFixture::makeWindow(engine, &rack);
    if (!window) {
        return 1;
    }
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        QList<RackItem> rows;
        for (int i = 1; i <= arguments[1].toInt(); ++i) {
            rows.append(RowsFixture::row(u"row-%1"_qs.arg(i), u"notInstalled"_qs));
        }
        rack.setItems(rows);
        rack.setPhaseKind(RackInterface::Ready);
    } else {
        RowsFixture::fill(&rack, RackInterface::Ready);
    }
    return QGuiApplication::exec();
}
