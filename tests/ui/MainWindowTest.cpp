#include "RowsFixture.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <TestEntry.h>
#include <themes/ThemeStore.h>

// The program's window as main() loads it: its title and sizes, the one rack it owns for
// its whole life, and what closing it does.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RowsFixture::prepareViews()); }

    void windowOwnsOneRack() {
        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        engine.load(QUrl(u"qrc:/Ostrel/Ui/Views/Main.qml"_qs));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), u"Velkaro Ostrel"_qs);
        QCOMPARE(window->size(), QSize(820, 600));
        QCOMPARE(window->minimumSize(), QSize(720, 520));

        auto* view = window->findChild<QQuickItem*>(u"rackView"_qs);
        QVERIFY(view);
        auto* rack = view->property("rack").value<QObject*>();
        QVERIFY(rack);
        QCOMPARE(rack->metaObject()->className(), "Rack");

        // Rebuilding the view in another theme keeps the same rack.
        ThemeStore::shared()->use(QVariant(u"ivory"_qs));
        QCOMPARE(view->property("rack").value<QObject*>(), rack);
        ThemeStore::shared()->use(QVariant(u"default"_qs));

        // Closing the one window is closing the program: nothing asks first, and the window
        // really goes (the quit itself happens in the program's event loop).
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        window->close();
        QVERIFY(!window->isVisible());
    }
};

OSTREL_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
