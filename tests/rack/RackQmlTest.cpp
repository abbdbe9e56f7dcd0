/*
 * Makes a Rack from QML source, as a view would, and reads it back through Qt's property system,
 * so a name that QML cannot resolve fails here instead of in the window.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <TestEntry.h>
#include <rack/Rack.h>

class RackQmlTest : public QObject {
    Q_OBJECT

private slots:
    void theViewsCanMakeAndReadARack() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import Ostrel.Rack\n"
                          "Rack {\n"
                          "    property bool loading: phaseKind === Rack.Loading\n"
                          "    property int rows: items.rowCount()\n"
                          "    property bool quiet: !hasNotice && hostWarning === \"\"\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/RackQmlTest.qml")));
        // Declared after the engine and so destroyed before it. create() gives null when the text
        // does not compile, and errorString() then says why.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        QVERIFY(qobject_cast<Rack*>(object.get()));
        QCOMPARE(object->property("loading").toBool(), true);
        QCOMPARE(object->property("rows").toInt(), 0);
        QCOMPARE(object->property("quiet").toBool(), true);
        QCOMPARE(object->property("queueBytes").toLongLong(), 0);
    }
};

OSTREL_TEST_GUILESS_MAIN(RackQmlTest)
#include "RackQmlTest.moc"
