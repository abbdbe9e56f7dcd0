#include "RowsFixture.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <TestEntry.h>
#include <functional>
#include <themes/ThemeStore.h>

using namespace RowsFixture;

// The product rows and the start bar inside the whole window, over a rack in each state the
// views distinguish, with what they show, what can be used and what the keys call.
class RowsViewTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<FixtureRack> m_rack;
    std::unique_ptr<QQuickWindow> m_window;

    FixtureRack* rack() const { return m_rack.get(); }
    QQuickItem* item(const char* name) const {
        return findOne(m_window->contentItem(), QString::fromLatin1(name));
    }
    QQuickItem* rowItem(const QString& id, const char* name) const {
        return inRow(m_window.get(), id, QString::fromLatin1(name));
    }
    QQuickItem* lamp(int i) const { return item(qPrintable(u"lamp%1"_qs.arg(i))); }

    void fillRack(int phase) {
        fill(rack(), RackInterface::PhaseKind(phase));
        // Lets the rows lay themselves out before anything is measured or clicked.
        QTest::qWait(30);
    }

private slots:
    void initTestCase() {
        QVERIFY(RowsFixture::prepareViews());
        m_engine.addImportPath(u"qrc:/"_qs);
    }

    void init() {
        m_rack = std::make_unique<FixtureRack>();
        m_window = makeWindow(m_engine, m_rack.get());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Keyboard shortcuts answer only in the active window.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup() {
        m_window.reset();
        m_rack.reset();
        ThemeStore::shared()->use(QVariant(u"default"_qs));
    }

    // Every row of the start bar's state table.
    void startBar_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("lit");
        QTest::addRow("loading") << 1 << 1 << qint64(48'300'000) << 0.0
                                 << u"INSTALL 1 ITEM \u00B7 48.3 MB"_qs << u"START"_qs << false
                                 << 0;
        QTest::addRow("ready empty")
            << 2 << 0 << qint64(0) << 0.0 << u"NOTHING TO DO"_qs << u"START"_qs << false << 0;
        QTest::addRow("ready full")
            << 2 << 2 << qint64(1'250'000'000) << 0.0 << u"INSTALL 2 ITEMS \u00B7 1.25 GB"_qs
            << u"START"_qs << true << 0;
        QTest::addRow("working half") << 3 << 2 << qint64(1'250'000'000) << 0.5
                                      << u"DOWNLOADING REED"_qs << u"STOP"_qs << true << 8;
        QTest::addRow("working first lamp") << 3 << 2 << qint64(1'250'000'000) << 1.0 / 32
                                            << u"DOWNLOADING REED"_qs << u"STOP"_qs << true << 1;
    }
    void startBar() {
        QFETCH(int, phase);
        QFETCH(int, count);
        QFETCH(qint64, bytes);
        QFETCH(double, progress);
        QFETCH(QString, caption);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QFETCH(int, lit);
        fillRack(phase);
        rack()->setQueue(count, bytes);
        rack()->setProgress(progress);
        rack()->setMessage(u"DOWNLOADING REED"_qs);

        QCOMPARE(item("caption")->property("text").toString(), caption);
        QQuickItem* key = item("startKey");
        QCOMPARE(key->property("text").toString(), label);
        QCOMPARE(key->isEnabled(), enabled);
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(lamp(i)->property("on").toBool(), i < lit);
        }

        const QImage image = screenshot(
            m_window.get(), QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        // A lit lamp shows the accent colour; a dark one is far from it.
        const QColor accent = ThemeStore::shared()->qmlCurrent().accent();
        for (int i = 0; i < 16; ++i) {
            const int apart = distance(colourAt(image, lamp(i)), accent);
            QVERIFY2(i < lit ? apart < 40 : apart > 80,
                     qPrintable(u"lamp %1 is %2 from the accent"_qs.arg(i).arg(apart)));
        }

        // The key and Return do the same thing, and nothing when the key cannot be used.
        click(m_window.get(), key);
        QCOMPARE(phase == 3 ? rack()->stops : rack()->starts, enabled ? 1 : 0);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        const int presses = enabled ? 2 : 0;
        QCOMPARE(rack()->starts, phase == 3 ? 0 : presses);
        QCOMPARE(rack()->stops, phase == 3 ? presses : 0);
    }

    // Every kind of row: its tick, lamp, version text and open key.
    void rows_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("tickable");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("openLabel");
        QTest::addColumn<bool>("openShown");
        QTest::addRow("update") << 2 << u"reed"_qs << true << true << u"UPDATE"_qs
                                << u"1.2 \u2192 1.4 \u00B7 48.3 MB"_qs << u"OPEN"_qs << true;
        QTest::addRow("not installed") << 2 << u"hollow"_qs << true << true << u"NOT INSTALLED"_qs
                                       << u"2.0 \u00B7 48.3 MB"_qs << u"OPEN"_qs << false;
        QTest::addRow("up to date pack") << 2 << u"drum"_qs << false << false << u"UP TO DATE"_qs
                                         << u"1.9"_qs << u"SHOW"_qs << true;
        QTest::addRow("app store") << 2 << u"bell"_qs << false << false << u"ON THE APP STORE"_qs
                                   << u"1.9"_qs << u"OPEN"_qs << true;
        QTest::addRow("expansion with an update")
            << 2 << u"loom-strings"_qs << true << true << u"UPDATE"_qs
            << u"1.2 \u2192 1.4 \u00B7 48.3 MB"_qs << u"SHOW"_qs << true;
        QTest::addRow("expansion not installed, not ticked")
            << 2 << u"loom-winds"_qs << true << false << u"NOT INSTALLED"_qs
            << u"2.0 \u00B7 48.3 MB"_qs << u"SHOW"_qs << false;
        QTest::addRow("working: ticked but dark")
            << 3 << u"reed"_qs << false << false << u"UPDATE"_qs
            << u"1.2 \u2192 1.4 \u00B7 48.3 MB"_qs << u"OPEN"_qs << true;
        QTest::addRow("loading again: ticked but dark")
            << 1 << u"hollow"_qs << false << false << u"NOT INSTALLED"_qs
            << u"2.0 \u00B7 48.3 MB"_qs << u"OPEN"_qs << false;
    }
    void rows() {
        QFETCH(int, phase);
        QFETCH(QString, id);
        QFETCH(bool, tickable);
        QFETCH(bool, lit);
        QFETCH(QString, word);
        QFETCH(QString, version);
        QFETCH(QString, openLabel);
        QFETCH(bool, openShown);
        fillRack(phase);

        QQuickItem* tick = rowItem(id, "tickKey");
        QVERIFY(tick);
        QCOMPARE(tick->isEnabled(), tickable);
        QCOMPARE(tick->opacity(), tickable ? 1.0 : 0.35);
        QCOMPARE(::shown(rowItem(id, "litDot")), lit);
        QCOMPARE(::shown(rowItem(id, "ring")), !lit);
        QCOMPARE(rowItem(id, "statusLamp")->property("word").toString(), word);
        QCOMPARE(rowItem(id, "versionText")->property("text").toString(), version);
        QQuickItem* open = rowItem(id, "openKey");
        QCOMPARE(open->property("text").toString(), openLabel);
        QCOMPARE(open->isEnabled(), openShown);
        QCOMPARE(open->opacity(), openShown ? 1.0 : 0.0);
        // An invisible key still keeps its place, so lamps and texts line up across rows.
        QCOMPARE(open->width(), 64.0);

        // A click on the tick toggles it only when it can be used; the open key works in
        // every phase for an installed product.
        bringIntoView(m_window.get(), tick);
        click(m_window.get(), tick);
        click(m_window.get(), open);
        QCOMPARE(rack()->toggled, tickable ? QStringList{id} : QStringList{});
        QCOMPARE(rack()->opened, openShown ? QStringList{id} : QStringList{});
    }

    void trays() {
        fillRack(2);
        const QList<QQuickItem*> trays = findAll(m_window->contentItem(), u"expansionTray"_qs);
        QList<QQuickItem*> shownTrays;
        std::copy_if(trays.begin(), trays.end(), std::back_inserter(shownTrays),
                     [](QQuickItem* tray) { return tray->isVisible(); });
        QCOMPARE(shownTrays.size(), 1);
        // The expansions are small rows inside the product's module, below its own row.
        QQuickItem* strings = rowFor(m_window.get(), u"loom-strings"_qs);
        QQuickItem* loom = rowFor(m_window.get(), u"loom"_qs);
        QCOMPARE(strings->property("big").toBool(), false);
        QCOMPARE(findOne(strings, u"productName"_qs)->property("font").value<QFont>().pixelSize(),
                 13);
        QVERIFY(strings->mapToScene({0, 0}).y() > loom->mapToScene({0, loom->height()}).y());
        screenshot(m_window.get(), u"rows-ready"_qs);
    }

    void announcements() {
        fillRack(2);
        QList<QQuickItem*> modules = findAll(m_window->contentItem(), u"comingModule"_qs);
        QCOMPARE(modules.size(), 2);
        QQuickItem* withLink = findOne(modules[0], u"moreKey"_qs);
        QQuickItem* withoutLink = findOne(modules[1], u"moreKey"_qs);
        QVERIFY(withLink->isVisible());
        QVERIFY(!withoutLink->isVisible());
        QCOMPARE(findOne(modules[0], u"dateBadge"_qs)->property("visible").toBool(), true);

        bringIntoView(m_window.get(), withLink);
        click(m_window.get(), withLink);
        QCOMPARE(rack()->openedComing, QStringList{u"tide"_qs});
    }

    // A link the catalog gives but leaves empty still shows MORE: whether it can be opened is
    // the rack's decision when it is pressed.
    void emptyLinkStillShowsMore() {
        fillRack(2);
        rack()->setComing(
            {ComingItem{u"mist"_qs, u"MIST"_qs, u"Soon"_qs, u"LATER"_qs, std::nullopt, QString()}});
        QTest::qWait(30);
        QQuickItem* more =
            findOne(findOne(m_window->contentItem(), u"comingModule"_qs), u"moreKey"_qs);
        QVERIFY(::shown(more));
        bringIntoView(m_window.get(), more);
        click(m_window.get(), more);
        QCOMPARE(rack()->openedComing, QStringList{u"mist"_qs});
    }

    // A refresh that brings new statuses and ticks changes the rows where they stand: a list
    // scrolled down stays where it was, the rows that stay are the same items, and the key
    // with keyboard focus keeps it.
    void refreshKeepsScrollAndFocus() {
        QList<RackItem> rows;
        for (int i = 0; i < 40; ++i) {
            rows.append(row(u"product-%1"_qs.arg(i, 2, 10, QLatin1Char('0')), u"update"_qs));
        }
        rack()->setItems(rows);
        rack()->setPhaseKind(RackInterface::Ready);
        QTest::qWait(30);
        QQuickItem* list = item("productList");
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 15),
                                  Q_ARG(int, 1 /* ListView.Center */));
        QTest::qWait(50);
        QQuickItem* tick = rowItem(u"product-15"_qs, "tickKey");
        QVERIFY(tick);
        tick->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(tick->hasActiveFocus());
        const double scrolled = list->property("contentY").toDouble();
        QVERIFY(scrolled > 0);

        // What the end of an install run does: loading, then the new rows, ticks and ready.
        rack()->setPhaseKind(RackInterface::Loading);
        QList<RackItem> after = rows;
        for (int i = 0; i < 40; i += 2) {
            after[i] = row(after[i].item.id, u"upToDate"_qs);
        }
        after.removeAt(39);
        after.append(row(u"product-new"_qs, u"notInstalled"_qs));
        rack()->setItems(after);
        rack()->setTicked({u"product-15"_qs, u"product-new"_qs});
        rack()->setPhaseKind(RackInterface::Ready);
        QTest::qWait(50);

        QCOMPARE(list->property("contentY").toDouble(), scrolled);
        QCOMPARE(rowItem(u"product-15"_qs, "tickKey"), tick);
        QVERIFY(tick->hasActiveFocus());
        QVERIFY(::shown(rowItem(u"product-15"_qs, "litDot")));
        QCOMPARE(rowItem(u"product-14"_qs, "statusLamp")->property("word").toString(),
                 u"UP TO DATE"_qs);
        QVERIFY(!::shown(rowItem(u"product-13"_qs, "litDot")));
    }

    // The window in a few themes, kept as screenshots; the rows follow the theme in use.
    void themes_data() {
        QTest::addColumn<QString>("theme");
        QTest::addRow("default") << u"default"_qs;
        QTest::addRow("light") << u"ivory"_qs;
        QTest::addRow("flat mesh") << u"zebra"_qs;
    }
    void themes() {
        QFETCH(QString, theme);
        ThemeStore::shared()->use(QVariant(theme));
        fillRack(3);
        rack()->setQueue(3, qint64{3} * 48'300'000);
        rack()->setProgress(0.5);
        rack()->setMessage(u"DOWNLOADING REED"_qs);
        QTest::qWait(50);
        const QImage image = screenshot(m_window.get(), u"working-"_qs + theme);
        const QColor accent = ThemeStore::shared()->qmlCurrent().accent();
        QVERIFY(distance(colourAt(image, lamp(0)), accent) < 40);
        QVERIFY(distance(colourAt(image, lamp(15)), accent) > 40);
    }

    // What a screen reader finds: tick keys with the product's name and whether it will be
    // installed, the press action on every key, and nothing for keys that are not there.
    void accessibility() {
        fillRack(2);
        QAccessibleInterface* reed =
            QAccessible::queryAccessibleInterface(rowItem(u"reed"_qs, "tickKey"));
        QVERIFY(reed);
        QCOMPARE(reed->text(QAccessible::Name), u"REED"_qs);
        QCOMPARE(reed->text(QAccessible::Value), u"Will install"_qs);
        QVERIFY(reed->state().checked);
        QAccessibleInterface* winds =
            QAccessible::queryAccessibleInterface(rowItem(u"loom-winds"_qs, "tickKey"));
        QCOMPARE(winds->text(QAccessible::Value), u"Won't install"_qs);
        QVERIFY(!winds->state().checked);

        // Pressing through the accessibility interface works the key like a click.
        QVERIFY(winds->actionInterface());
        winds->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(rack()->toggled, QStringList{u"loom-winds"_qs});
        QAccessibleInterface* start = QAccessible::queryAccessibleInterface(item("startKey"));
        QCOMPARE(start->text(QAccessible::Name), u"START"_qs);
        start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(rack()->starts, 1);

        // A product that is not installed has no open key for a screen reader either: only
        // the five installed rows' keys are in the tree.
        QStringList openKeys;
        const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            const QString name = node->text(QAccessible::Name);
            if (node->role() == QAccessible::Button && (name == u"OPEN"_qs || name == u"SHOW"_qs)) {
                openKeys.append(name);
            }
            for (int i = 0; i < node->childCount(); ++i) {
                walk(node->child(i));
            }
        };
        walk(QAccessible::queryAccessibleInterface(m_window.get()));
        QCOMPARE(openKeys.size(), 5);
        QAccessibleInterface* open =
            QAccessible::queryAccessibleInterface(rowItem(u"reed"_qs, "openKey"));
        QCOMPARE(open->text(QAccessible::Name), u"OPEN"_qs);
        QList<QQuickItem*> modules = findAll(m_window->contentItem(), u"comingModule"_qs);
        QAccessibleInterface* more =
            QAccessible::queryAccessibleInterface(findOne(modules[0], u"moreKey"_qs));
        QCOMPARE(more->text(QAccessible::Name), u"More about TIDE"_qs);
        QVERIFY(more->text(QAccessible::Description).startsWith(u"Opens its page on "_qs));
        QAccessibleInterface* badge =
            QAccessible::queryAccessibleInterface(findOne(modules[0], u"dateBadge"_qs));
        QCOMPARE(badge->text(QAccessible::Name), u"SPRING 2027"_qs);
    }

    // Tab walks the keys a desktop user can use, in reading order, and the key with focus
    // wears a ring; keys that cannot be used are passed over.
    void keyboardFocus() {
        fillRack(2);
        QStringList order;
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QQuickItem* focused = m_window->activeFocusItem();
            QVERIFY(focused);
            const QString id = focused->parentItem() && focused->objectName() == u"tickKey"_qs
                                   ? focused->parentItem()->property("row").value<RackRow>().id()
                                   : QString();
            order.append(id.isEmpty() ? focused->objectName() : focused->objectName() + u':' + id);
            // A key out of sight is scrolled into the list's view when it takes focus.
            QQuickItem* list = item("productList");
            if (list->isAncestorOf(focused)) {
                const QRectF seen(list->mapToScene({0, 0}), list->size());
                const QRectF key(focused->mapToScene({0, 0}), focused->size());
                QVERIFY2(seen.contains(key), qPrintable(order.last()));
            }
            if (focused->objectName() == u"tickKey"_qs && id == u"reed"_qs) {
                QVERIFY(findOne(focused, u"focusRing"_qs)->isVisible());
                screenshot(m_window.get(), u"focus-on-a-tick"_qs);
            }
        }
        const qsizetype reed = order.indexOf(u"tickKey:reed"_qs);
        const qsizetype hollow = order.indexOf(u"tickKey:hollow"_qs);
        QVERIFY2(reed >= 0 && hollow > reed, qPrintable(order.join(u", ")));
        // The up-to-date product's tick cannot be used and the missing product cannot be opened.
        QVERIFY(!order.contains(u"tickKey:loom"_qs));
        // One round, from the header to the start key, then round again to the header.
        const QStringList round = order.mid(0, order.indexOf(u"startKey"_qs) + 1);
        QVERIFY2(round.count(u"openKey"_qs) == 5 && round.first() == u"themesKey"_qs &&
                     order.at(round.size()) == u"themesKey"_qs,
                 qPrintable(order.join(u", ")));
    }

    // In a list longer than the window, whose rows are made only as they come near the view,
    // Tab still reaches every row's tick key in reading order, also after the list has been
    // scrolled away and back.
    void keyboardReachesEveryRowOfALongList() {
        QList<RackItem> rows;
        QSet<QString> ticked;
        for (int i = 0; i < 40; ++i) {
            rows.append(row(u"product-%1"_qs.arg(i, 2, 10, QLatin1Char('0')), u"update"_qs));
            ticked.insert(rows.last().item.id);
        }
        rack()->setItems(rows);
        rack()->setTicked(ticked);
        rack()->setPhaseKind(RackInterface::Ready);
        QTest::qWait(30);
        QQuickItem* list = item("productList");
        for (const double at : {1e6, 0.0}) {
            const double most = list->property("contentHeight").toDouble() - list->height();
            list->setProperty("contentY", std::min(at, most));
            QTest::qWait(100);
        }
        QStringList ticks;
        for (int i = 0; i < 120; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            // Lets the list make the rows that scrolling to the focused key brought near.
            QTest::qWait(10);
            QQuickItem* focused = m_window->activeFocusItem();
            if (focused == nullptr) {
                continue;
            }
            if (focused->objectName() == u"startKey"_qs) {
                break;
            }
            if (focused->objectName() == u"tickKey"_qs) {
                ticks.append(focused->parentItem()->property("row").value<RackRow>().id());
            }
        }
        QStringList expected;
        for (const RackItem& each : rows) {
            expected.append(each.item.id);
        }
        QCOMPARE(ticks, expected);
    }

    // The picker over the whole window with the shipped themes: the window is dimmed, the
    // cards are made only as they scroll into view, and a pick recolours everything at once
    // while the picker stays open.
    void picker_data() { themes_data(); }
    void picker() {
        QFETCH(QString, theme);
        ThemeStore::shared()->use(QVariant(theme));
        fillRack(2);
        // The dimming layer darkens what lies under it to 60 %; a key's face left of the
        // panel holds still while the case behind it moves.
        QQuickItem* tick = rowItem(u"reed"_qs, "tickKey");
        const QPoint face = tick->mapToScene({6, 14}).toPoint();
        const QColor before = QColor(m_window->grabWindow().pixel(face));
        click(m_window.get(), item("themesKey"));
        QTRY_VERIFY(::shown(item("themeList")));

        const QImage image = screenshot(m_window.get(), u"picker-"_qs + theme);
        const QColor dimmed =
            QColor::fromRgbF(before.redF() * 0.6, before.greenF() * 0.6, before.blueF() * 0.6);
        QVERIFY2(distance(QColor(image.pixel(face)), dimmed) <= 3,
                 qPrintable(QColor(image.pixel(face)).name() + u" for "_qs + before.name()));
        // The chosen card wears the accent border.
        QQuickItem* chosen = nullptr;
        for (QQuickItem* card : findAll(m_window->contentItem(), u"themeCard"_qs)) {
            if (card->property("chosen").toBool()) {
                chosen = card;
            }
        }
        QVERIFY(chosen);
        const QColor accent = ThemeStore::shared()->qmlCurrent().accent();
        const QPoint edge = chosen->mapToScene({1, chosen->height() / 2}).toPoint();
        QVERIFY2(distance(QColor(image.pixel(edge)), accent) < 40,
                 qPrintable(QColor(image.pixel(edge)).name()));

        // Seventeen themes in the five collections do not all fit in the list's 360 points:
        // the last ones are made only when scrolled to.
        const auto cards = [this] {
            return findAll(m_window->contentItem(), u"themeCard"_qs).size();
        };
        QVERIFY2(cards() < 17, qPrintable(QString::number(cards())));
        QQuickItem* list = item("themeList");
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(findAll(m_window->contentItem(), u"collectionTitle"_qs).size() > 0);
        QTest::qWait(30);
        QQuickItem* deepField = nullptr;
        for (QQuickItem* card : findAll(m_window->contentItem(), u"themeCard"_qs)) {
            if (card->property("theme").value<QmlTheme>().id() == u"deep-field"_qs) {
                deepField = card;
            }
        }
        QVERIFY(deepField);
        click(m_window.get(), deepField);
        QCOMPARE(ThemeStore::shared()->current().id, u"deep-field"_qs);
        QTRY_VERIFY(::shown(item("themeList")));
        screenshot(m_window.get(), u"picker-picked-from-"_qs + theme);

        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!::shown(item("themeList")));
    }
};

OSTREL_TEST_MAIN(RowsViewTest)
#include "RowsViewTest.moc"
