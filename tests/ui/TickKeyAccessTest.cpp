#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <TestEntry.h>
#include <memory>
#include <ui/painting/WindowRendering.h>

namespace {

// Tick keys in each state a row gives them, inside a panel a screen reader sees (as a row's
// keys are) and one straight in the window. The window counts the clicks each key receives.
const char windowSource[] = R"QML(
import QtQuick
import Ostrel.Ui.Pieces

Window {
    width: 400
    height: 200
    visible: true
    property var clicks: ({})
    function count(name) {
        const next = Object.assign({}, clicks)
        next[name] = (next[name] || 0) + 1
        clicks = next
    }

    Item {
        objectName: "panel"
        width: 300
        height: 60
        Accessible.role: Accessible.Pane
        Accessible.name: "rows"

        Row {
            x: 10
            y: 8
            spacing: 12
            TickKey { objectName: "REED"; name: "REED"; on: true; available: true
                      onClicked: count(name) }
            TickKey { objectName: "LOOM"; name: "LOOM"; on: false; available: true
                      onClicked: count(name) }
            TickKey { objectName: "BELL"; name: "BELL"; on: true; available: false
                      onClicked: count(name) }
            TickKey { objectName: "DRUM"; name: "DRUM"; on: false; available: false
                      onClicked: count(name) }
        }
    }

    TickKey { objectName: "TIDE"; name: "TIDE"; x: 20; y: 120; on: false; available: true
              onClicked: count(name) }

    // Plain keys, which a screen reader presses through Qt Quick's own interface.
    Key { objectName: "START"; text: "START"; x: 100; y: 120; onClicked: count(text) }
    Key { objectName: "STOP"; text: "STOP"; x: 200; y: 120; enabled: false
          onClicked: count(text) }
}
)QML";

} // namespace

// A screen reader reads a tick key as a check box named after the product, whose value says
// what the next install run does with it; pressing it through the reader works the key.
class TickKeyAccessTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QQuickItem* key(const QString& name) const { return m_window->findChild<QQuickItem*>(name); }
    QAccessibleInterface* access(const QString& name) const {
        return QAccessible::queryAccessibleInterface(key(name));
    }
    int clicks(const QString& name) const {
        return m_window->property("clicks").toMap().value(name).toInt();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        WindowRendering::choose();
        m_engine.addImportPath(u"qrc:/"_qs);
    }

    void init() {
        QQmlComponent component(&m_engine);
        component.setData(windowSource, QUrl(u"qrc:/test/TickKeys.qml"_qs));
        std::unique_ptr<QObject> created(component.create());
        QVERIFY2(created, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow*>(created.release()));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void reads_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("disabled");
        QTest::addRow("ticked") << u"REED"_qs << u"Will install"_qs << true << false;
        QTest::addRow("not ticked") << u"LOOM"_qs << u"Won't install"_qs << false << false;
        QTest::addRow("ticked, during a run") << u"BELL"_qs << u"Will install"_qs << true << true;
        QTest::addRow("installed already") << u"DRUM"_qs << u"Won't install"_qs << false << true;
    }

    // The name is the product's, the value what the run does; the description no longer
    // carries the value, so a reader does not say it twice.
    void reads() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, checked);
        QFETCH(bool, disabled);
        QAccessibleInterface* tick = access(name);
        QVERIFY(tick);
        QCOMPARE(tick->role(), QAccessible::CheckBox);
        QCOMPARE(tick->text(QAccessible::Name), name);
        QCOMPARE(tick->text(QAccessible::Value), value);
        QCOMPARE(tick->text(QAccessible::Description), QString());
        const QAccessible::State state = tick->state();
        QVERIFY(state.checkable);
        QCOMPARE(bool(state.checked), checked);
        QCOMPARE(bool(state.disabled), disabled);
        QCOMPARE(bool(state.focusable), !disabled);
        QVERIFY(!state.invisible);
    }

    // Ticking, unticking and renaming change what is read.
    void followsTheKey() {
        QQuickItem* loom = key(u"LOOM"_qs);
        QAccessibleInterface* tick = access(u"LOOM"_qs);

        loom->setProperty("on", true);
        QCOMPARE(tick->text(QAccessible::Value), u"Will install"_qs);
        QVERIFY(tick->state().checked);

        loom->setProperty("name", u"LOOM-WINDS"_qs);
        QCOMPARE(tick->text(QAccessible::Name), u"LOOM-WINDS"_qs);

        loom->setProperty("on", false);
        QCOMPARE(tick->text(QAccessible::Value), u"Won't install"_qs);
        QVERIFY(!tick->state().checked);

        loom->setProperty("available", false);
        QVERIFY(tick->state().disabled);
        QCOMPARE(tick->text(QAccessible::Value), u"Won't install"_qs);
    }

    void press_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("clicks");
        QTest::addRow("press") << u"LOOM"_qs << QAccessibleActionInterface::pressAction() << 1;
        QTest::addRow("toggle") << u"REED"_qs << QAccessibleActionInterface::toggleAction() << 1;
        QTest::addRow("press during a run")
            << u"BELL"_qs << QAccessibleActionInterface::pressAction() << 0;
        QTest::addRow("toggle an installed one")
            << u"DRUM"_qs << QAccessibleActionInterface::toggleAction() << 0;
        QTest::addRow("plain key") << u"START"_qs << QAccessibleActionInterface::pressAction() << 1;
        QTest::addRow("disabled plain key")
            << u"STOP"_qs << QAccessibleActionInterface::pressAction() << 0;
    }

    // Pressing or toggling through the reader works the key like a click; a key that cannot
    // be used cannot be worked this way either, a tick key or any other.
    void press() {
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(int, clicks);
        QAccessibleActionInterface* actions = access(name)->actionInterface();
        QVERIFY(actions);
        if (clicks > 0) {
            QVERIFY(actions->actionNames().contains(action));
        }
        actions->doAction(action);
        QCOMPARE(this->clicks(name), clicks);
    }

    // The keys hang in the tree where Qt Quick would put them: under the nearest enclosing
    // item a reader sees, or under the window, and found there again by their index.
    void placeInTheTree() {
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(key(u"panel"_qs));
        QVERIFY(panel);
        QStringList children;
        for (int i = 0; i < panel->childCount(); ++i) {
            children.append(panel->child(i)->text(QAccessible::Name));
        }
        QCOMPARE(children, (QStringList{u"REED"_qs, u"LOOM"_qs, u"BELL"_qs, u"DRUM"_qs}));

        QAccessibleInterface* bell = access(u"BELL"_qs);
        QCOMPARE(bell->parent(), panel);
        QCOMPARE(panel->indexOfChild(bell), 2);
        QCOMPARE(bell->childCount(), 0);
        QCOMPARE(bell->window(), m_window.get());

        QAccessibleInterface* tide = access(u"TIDE"_qs);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_window.get());
        QCOMPARE(tide->parent(), window);
        QVERIFY(window->indexOfChild(tide) >= 0);
        QCOMPARE(window->child(window->indexOfChild(tide)), tide);

        // Where it is on the screen, so a reader's highlight and a click land on the key.
        QQuickItem* reed = key(u"REED"_qs);
        const QPoint topLeft = m_window->mapToGlobal(reed->mapToScene(QPointF()).toPoint());
        QCOMPARE(access(u"REED"_qs)->rect(), QRect(topLeft, QSize(44, 44)));
        QCOMPARE(panel->childAt(topLeft.x() + 22, topLeft.y() + 22), access(u"REED"_qs));
    }
};

OSTREL_TEST_MAIN(TickKeyAccessTest)
#include "TickKeyAccessTest.moc"
