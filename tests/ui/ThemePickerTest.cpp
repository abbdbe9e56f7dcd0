/*
 * Runs the theme picker in a real Qt Quick window and compares what it shows with the store behind
 * it. For each test function init() builds a ThemeStore from theme() data, creates the window from
 * a QML string, hands the store to the picker as a property and waits until the window is active.
 * The tests then look items up by name, read their properties and pixels, or send clicks and keys.
 * Two of them swap in another store halfway. The cards come from m_store, but the colours they are
 * drawn in come from ThemeStore::shared().
 */
#include "RowsFixture.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <themes/ThemeStore.h>

using namespace RowsFixture;

namespace {

// The grey background gives the dimming check a known colour to start from. The alias lets C++
// reach the picker through the window's properties, and dones counts the done signals; nothing
// here hides the picker on done, so one window can be closed several times.
constexpr char pickerSource[] = R"QML(
import QtQuick
import Ostrel.Ui.Views

Window {
    width: 820
    height: 600
    visible: true
    color: "#808080"
    property alias picker: picker

    ThemePicker {
        id: picker
        anchors.fill: parent
        property int dones: 0
        onDone: dones++
    }
}
)QML";

// Starts from the fallback theme so that the fields not set here keep usable values. The mesh is a
// ramp of greys, as arg() fills all three %1 places with the same two hex digits: entry 0 is
// #202020, entry 1 #383838 and entry 8 #e0e0e0. Above ten entries the number would need a third
// digit.
OstrelTheme theme(const QString& id, const QString& collection, int meshSize) {
    OstrelTheme made = OstrelTheme::fallback();
    made.id = id;
    made.name = id.toUpper();
    made.about = u"Colours of "_qs + id.toUpper();
    made.collection = collection;
    made.backdrop.mesh.clear();
    for (int i = 0; i < meshSize; ++i) {
        made.backdrop.mesh.append(u"#%1%1%1"_qs.arg(0x20 + 0x18 * i, 2, 16, QLatin1Char('0')));
    }
    return made;
}

// Hidden items are left out, so a heading that exists but is not shown does not count.
QStringList texts(const QList<QQuickItem*>& items, const char* property) {
    QStringList result;
    for (QQuickItem* item : items) {
        if (item->isVisible()) {
            result.append(item->property(property).toString());
        }
    }
    return result;
}

} // namespace

// The picker over a store of its own: which collections and cards it lists, the chosen card,
// picking, and the three ways to close it.
class ThemePickerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Members are destroyed in reverse order, so the window goes before the store it reads and
    // before the engine that runs its QML. Keep the engine and the store declared above the
    // window.
    QQmlEngine m_engine;
    std::unique_ptr<ThemeStore> m_store;
    std::unique_ptr<QQuickWindow> m_window;

    QObject* picker() const { return m_window->property("picker").value<QObject*>(); }
    QList<QQuickItem*> all(const char* name) const {
        return findAll(m_window->contentItem(), QString::fromLatin1(name));
    }
    // Searches afresh on each call, because a new store brings new cards; gives null while no card
    // has that id.
    QQuickItem* card(const QString& id) const {
        for (QQuickItem* card : all("themeCard")) {
            if (card->property("theme").value<QmlTheme>().id() == id) {
                return card;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(RowsFixture::prepareViews());
        m_engine.addImportPath(u"qrc:/"_qs);
    }

    void init() {
        // Two listed collections, stored out of order, a mis-cased one and a flat-mesh theme.
        ThemeFile document{u"c2"_qs,
                           {theme(u"s1"_qs, u"SPACE"_qs, 9), theme(u"c1"_qs, u"CLASSIC"_qs, 9),
                            theme(u"n1"_qs, u"Nature"_qs, 9), theme(u"s2"_qs, u"SPACE"_qs, 4),
                            theme(u"c2"_qs, u"CLASSIC"_qs, 9)}};
        m_store = std::make_unique<ThemeStore>(
            document, std::make_unique<QSettings>(m_folder.filePath(u"settings.ini"_qs),
                                                  QSettings::IniFormat));
        QQmlComponent component(&m_engine);
        component.setData(pickerSource, QUrl(u"qrc:/test/PickerWindow.qml"_qs));
        std::unique_ptr<QObject> created(component.create());
        QVERIFY2(created, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow*>(created.release()));
        // The variant carries a plain pointer: m_store keeps ownership and has to outlive its use
        // by the picker.
        picker()->setProperty("store", QVariant::fromValue(m_store.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Qt Quick gives items active focus only in an active window, and closes() sends an Escape
        // key.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::qWait(30);
    }

    void cleanup() {
        // Window first: its picker still points at the store.
        m_window.reset();
        m_store.reset();
    }

    void listsCollectionsInTheFixedOrder() {
        // The store holds SPACE before CLASSIC, so this order is the picker's own; "Nature" gets
        // no heading.
        QCOMPARE(texts(all("collectionTitle"), "text"), (QStringList{u"CLASSIC"_qs, u"SPACE"_qs}));
        QStringList cards;
        for (QQuickItem* card : all("themeCard")) {
            cards.append(card->property("theme").value<QmlTheme>().id());
        }
        // Five themes go in and four cards come out: n1 is dropped along with its collection.
        QCOMPARE(cards, (QStringList{u"c1"_qs, u"c2"_qs, u"s1"_qs, u"s2"_qs}));
        // Cards of one collection share a row; a screen reader hears the name and the about.
        QCOMPARE(card(u"c1"_qs)->y(), card(u"c2"_qs)->y());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(card(u"c1"_qs));
        QVERIFY(spoken);
        // The about was built as "Colours of C1"; the reader hears it in lower case after the
        // name.
        QCOMPARE(spoken->text(QAccessible::Name), u"C1, colours of c1"_qs);
        QVERIFY(!spoken->state().selected);
        QVERIFY(QAccessible::queryAccessibleInterface(card(u"c2"_qs))->state().selected);
    }

    void marksTheChosenCard() {
        for (const QString& id : {u"c1"_qs, u"c2"_qs, u"s1"_qs, u"s2"_qs}) {
            QQuickItem* border = findOne(card(id), u"cardBorder"_qs);
            QCOMPARE(card(id)->property("chosen").toBool(), id == u"c2"_qs);
            // border is a grouped property, an object of its own, so its width takes a second
            // property read.
            QCOMPARE(border->property("border").value<QObject*>()->property("width").toDouble(),
                     id == u"c2"_qs ? 2.5 : 1.0);
        }
        const QImage image = screenshot(m_window.get(), u"picker-own-store"_qs);
        // The chosen card's edge is drawn in the accent of the theme in use.
        QQuickItem* chosen = card(u"c2"_qs);
        // One unit in from the left lies within the 2.5 wide border, and half way down keeps clear
        // of the corners. Scene positions serve directly as image pixels here.
        const QPoint edge = chosen->mapToScene({1, chosen->height() / 2}).toPoint();
        const QColor accent = ThemeStore::shared()->qmlCurrent().accent();
        QVERIFY2(distance(QColor(image.pixel(edge)), accent) < 40,
                 qPrintable(QColor(image.pixel(edge)).name()));
        // A 3 × 3 mesh gives a gradient from its first colour; any other mesh a flat card in
        // the panel colour of the theme in use.
        QQuickItem* meshCard = card(u"c1"_qs);
        const QPoint topLeft = meshCard->mapToScene({6, 6}).toPoint();
        QVERIFY(distance(QColor(image.pixel(topLeft)), QColor(0x20, 0x20, 0x20)) < 24);
        QQuickItem* flat = card(u"s2"_qs);
        const QColor panel = ThemeStore::shared()->qmlCurrent().panel();
        // Two opposite corners must both match the panel colour; a gradient across the card would
        // miss at one of them.
        for (const QPointF at : {QPointF(8, 8), QPointF(flat->width() - 8, flat->height() - 8)}) {
            QVERIFY(distance(QColor(image.pixel(flat->mapToScene(at).toPoint())), panel) < 6);
        }
        // The window behind is dimmed to 60 %.
        QVERIFY(distance(QColor(image.pixel(2, 2)), QColor(0x4D, 0x4D, 0x4D)) <= 2);
    }

    void pickingKeepsThePickerOpen() {
        click(m_window.get(), card(u"s1"_qs));
        QCOMPARE(m_store->current().id, u"s1"_qs);
        // The store has changed by now, but the card may follow a little later, hence the retry.
        QTRY_VERIFY(card(u"s1"_qs)->property("chosen").toBool());
        QVERIFY(!card(u"c2"_qs)->property("chosen").toBool());
        // A second click on the chosen card must leave it chosen, not toggle it off.
        click(m_window.get(), card(u"s1"_qs));
        QCOMPARE(m_store->current().id, u"s1"_qs);
        // A click in the panel between the cards does nothing.
        QQuickItem* panel = findOne(m_window->contentItem(), u"pickerPanel"_qs);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          panel->mapToScene({panel->width() - 6, 6}).toPoint());
        // Covers all three clicks above: two on a card and one beside the cards.
        QCOMPARE(picker()->property("dones").toInt(), 0);
    }

    void closes() {
        // The point (5, 5) lies in the dimmed area outside the panel. The count runs on through
        // all three ways, so each step must add exactly one.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, {5, 5});
        QCOMPARE(picker()->property("dones").toInt(), 1);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(picker()->property("dones").toInt(), 2);
        click(m_window.get(), findOne(m_window->contentItem(), u"doneKey"_qs));
        QCOMPARE(picker()->property("dones").toInt(), 3);
    }

    // A long name shrinks to 70 % of its size before it is cut off; a name that needs less
    // shrinks only as far as it must and is shown whole.
    void longNamesShrink_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("atFloor");
        QTest::addRow("shrinks a little") << u"DEEP ASTEROID BELT"_qs << false;
        QTest::addRow("shrinks to 70 %% and is cut") << u"A VERY LONG THEME NAME INDEED"_qs << true;
    }

    void longNamesShrink() {
        QFETCH(QString, name);
        QFETCH(bool, atFloor);
        OstrelTheme named = theme(u"long"_qs, u"CLASSIC"_qs, 9);
        named.name = name;
        m_store = std::make_unique<ThemeStore>(
            ThemeFile{u"long"_qs, {named}},
            std::make_unique<QSettings>(m_folder.filePath(u"long.ini"_qs), QSettings::IniFormat));
        picker()->setProperty("store", QVariant::fromValue(m_store.get()));
        // Cards for the new store may appear only after the event loop has run, so wait before
        // using one.
        QTRY_VERIFY(card(u"long"_qs));
        QQuickItem* text = findOne(card(u"long"_qs), u"cardName"_qs);
        const double room = card(u"long"_qs)->property("availableWidth").toDouble();
        // Drawn no wider than the card's room, whatever the scale.
        QVERIFY(text->width() * text->scale() <= room + 0.01);
        QVERIFY2(text->scale() < 1, qPrintable(QString::number(text->scale())));
        if (atFloor) {
            QCOMPARE(text->scale(), 0.7);
            QVERIFY(text->property("truncated").toBool());
        } else {
            QVERIFY(text->scale() > 0.7);
            QVERIFY(!text->property("truncated").toBool());
        }
    }

    // The store does hold a theme, but its collection is not one the picker lists, so no card
    // appears and the list takes no height. The done key must still be there to close the picker.
    void emptyStoreShowsAnEmptyList() {
        m_store = std::make_unique<ThemeStore>(
            ThemeFile{u"x"_qs, {theme(u"x"_qs, u"OCEAN"_qs, 9)}},
            std::make_unique<QSettings>(m_folder.filePath(u"empty.ini"_qs), QSettings::IniFormat));
        picker()->setProperty("store", QVariant::fromValue(m_store.get()));
        QTest::qWait(30);
        QVERIFY(all("themeCard").isEmpty());
        QCOMPARE(findOne(m_window->contentItem(), u"themeList"_qs)->height(), 0.0);
        QVERIFY(findOne(m_window->contentItem(), u"doneKey"_qs)->isVisible());
    }
};

OSTREL_TEST_MAIN(ThemePickerTest)
#include "ThemePickerTest.moc"
