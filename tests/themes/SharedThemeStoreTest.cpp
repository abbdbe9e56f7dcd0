/*
 * Checks that the shared store is one object however it is reached: from two threads at once, from
 * C++ and from QML. The slots run in the order they are declared, and the first needs that order:
 * it expects the document's default theme, while the second switches themes and so saves a choice.
 */
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <TestEntry.h>
#include <themes/ThemeStore.h>
#include <thread>

using namespace Qt::StringLiterals;

// The program's own store, as the views reach it. Test mode keeps the user's real settings
// out of reach: QSettings then writes below the test configuration folder.
class SharedThemeStoreTest : public QObject {
    Q_OBJECT

    static void forgetChoice() {
        // Organisation, application and key must be the ones the store saves under, which the QML
        // test reads back; with another name an old choice would survive.
        QSettings settings(u"Velkaro Audio"_s, u"Ostrel"_s);
        settings.remove(u"ostrelTheme"_s);
        settings.sync();
    }

private slots:
    // Test mode goes on before any settings are opened here, and the choice is removed before the
    // first call of shared() below, so the store starts with nothing saved.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        forgetChoice();
    }

    void cleanupTestCase() { forgetChoice(); }

    void isMadeOnceFromTheResourceDocument() {
        ThemeStore* first = nullptr;
        ThemeStore* second = nullptr;
        // Both threads race for the first call. The main thread waits in join meanwhile, so
        // shared() has to finish without the main event loop running.
        std::thread one([&] { first = ThemeStore::shared(); });
        std::thread two([&] { second = ThemeStore::shared(); });
        one.join();
        two.join();
        // The checks start only after both joins: a failing QVERIFY returns at once, and
        // destroying a std::thread that is still joinable ends the program.
        QVERIFY(first);
        QCOMPARE(first, second);
        QCOMPARE(ThemeStore::shared(), first);
        // Whichever thread made the store, it has to belong to the main thread, where QML uses it.
        QCOMPARE(first->thread(), QCoreApplication::instance()->thread());

        // Decodes the document a second time, apart from the store, to have something to compare
        // with.
        QFile resource(ThemeStore::resourcePath);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const auto document = ThemeFile::decode(resource.readAll());
        QVERIFY(document);
        QCOMPARE(first->themes(), document->themes);
        QCOMPARE(first->startID(), document->defaultID);
        QCOMPARE(first->current().id, document->defaultID);
    }

    void qmlReadsAndSwitchesTheSharedStore() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The properties are bindings, so those on ThemeStore.current have to follow a later
        // switch by themselves. Index 1 needs at least two SPACE themes in the document.
        component.setData(R"(
            import QtQuick
            import Ostrel.Themes
            QtObject {
                property string name: ThemeStore.current.name
                property color top: ThemeStore.current.caseTop
                property int spaceThemes: ThemeStore.themesIn("SPACE").length
                property int allThemes: ThemeStore.themes.length
                property string secondSpaceName: ThemeStore.themesIn("SPACE")[1].name
                function pick(id) { ThemeStore.use(id) }
                function pickSecondSpaceTheme() { ThemeStore.use(ThemeStore.themesIn("SPACE")[1]) }
            })",
                          QUrl(u"qrc:/test/Probe.qml"_s));
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));

        ThemeStore* store = ThemeStore::shared();
        // With C++ ownership the engine, which ends with this slot, does not delete the store
        // other callers still hold.
        QCOMPARE(QQmlEngine::objectOwnership(store), QQmlEngine::CppOwnership);
        QCOMPARE(probe->property("name").toString(), store->current().name);
        QCOMPARE(probe->property("allThemes").toInt(), store->themes().size());
        QCOMPARE(probe->property("spaceThemes").toInt(), store->themes(u"SPACE"_s).size());

        const OstrelTheme other = store->themes(u"SPACE"_s).first();
        // An untyped parameter of a QML function is a QVariant, so the argument has to be passed
        // as one.
        QMetaObject::invokeMethod(probe.get(), "pick", Q_ARG(QVariant, other.id));
        QCOMPARE(store->current(), other);
        QCOMPARE(probe->property("name").toString(), other.name);
        QCOMPARE(probe->property("top").value<QColor>(), QmlTheme(other).caseTop());
        // A separate QSettings object finds the id, so the switch was saved and not only held in
        // the store.
        QCOMPARE(QSettings(u"Velkaro Audio"_s, u"Ostrel"_s).value(u"ostrelTheme"_s),
                 QVariant(other.id));

        // A theme value from the picker's list goes back to the store as it is.
        const OstrelTheme second = store->themes(u"SPACE"_s).at(1);
        QCOMPARE(probe->property("secondSpaceName").toString(), second.name);
        QMetaObject::invokeMethod(probe.get(), "pickSecondSpaceTheme");
        QCOMPARE(store->current(), second);
        QCOMPARE(probe->property("name").toString(), second.name);
    }
};

OSTREL_TEST_GUILESS_MAIN(SharedThemeStoreTest)
#include "SharedThemeStoreTest.moc"
