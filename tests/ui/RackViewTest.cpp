/*
 * Drives the real QML rack window with mouse, keyboard and accessibility calls. Each test, and
 * each table row, gets a new FixtureRack and a new window on it; the test sets the rack's state,
 * acts on the window, and then reads items found by object name, pixels of a grabbed image, or the
 * rack's counters, which show the calls that reached it. The QML engine and the theme store are
 * shared by all tests, so a test that changes the theme has to set it back.
 */
#include "RowsFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <TestEntry.h>
#include <themes/ThemeStore.h>

namespace {

// Looks through the visual tree, which also holds the items that repeaters and loaders make.
QQuickItem* find(QQuickWindow* window, const char* name) {
    return RowsFixture::findOne(window->contentItem(), QString::fromLatin1(name));
}

// Turns a point in an item into window coordinates, rounded to whole numbers. They are used for
// clicks and also as pixel positions in grabbed images, which takes one image pixel per point.
QPoint sceneAt(QQuickItem* item, qreal x, qreal y) {
    return item->mapToScene(QPointF(x, y)).toPoint();
}

// The click goes to the window and not to the item, so whatever lies on top at the item's middle
// receives it. The overlay tests rely on this.
void click(QQuickWindow* window, QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, {},
                      sceneAt(item, item->width() / 2, item->height() / 2));
}

double lightnessAt(const QImage& image, QPoint at) {
    return QColor(image.pixel(at)).lightnessF();
}

// QRect's bottom and right are the last row and column inside it, hence <= in both loops: a 200 by
// 60 area adds up 12000 pixels. The area must not be empty, as the sum is divided by its size, and
// must lie inside the image.
double meanLightness(const QImage& image, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += lightnessAt(image, {x, y});
        }
    }
    return sum / (area.width() * area.height());
}

// Whether some pixel inside the item is much lighter than the dark panels: text was drawn.
bool hasLightPixels(const QImage& image, QQuickItem* item) {
    // The item's frame in window coordinates, so that it can be looked up in an image of the whole
    // window.
    const QRect area = QRectF(item->mapToScene(QPointF(0, 0)), item->size()).toRect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // An item may reach past the window's edge, and those points have no pixel to read, so
            // they are skipped.
            if (image.rect().contains(x, y) && lightnessAt(image, {x, y}) > 0.8) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class RackViewTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the window goes before the rack and the engine it
    // depends on.
    QQmlEngine m_engine;
    std::unique_ptr<FixtureRack> m_rack;
    std::unique_ptr<QQuickWindow> m_window;

    FixtureRack* rack() const { return m_rack.get(); }

    // Looks the item up again on every call. Keep no result across a theme change, since that
    // replaces the items inside the window.
    QQuickItem* item(const char* name) const { return find(m_window.get(), name); }

    // Grabs the window as drawn and keeps a copy in the build folder for people to look at.
    QImage screenshot(const QString& name) {
        QImage image = m_window->grabWindow();
        // The folder is relative to the working directory; mkpath also succeeds when it already
        // exists.
        QDir().mkpath(QStringLiteral("screenshots"));
        image.save(QStringLiteral("screenshots/rack-%1.png").arg(name));
        return image;
    }

    // Replaces the rack's rows with products that are not installed, numbered from product-0. A
    // count of 0 gives an empty list.
    void setRows(int count) {
        QList<RackItem> items;
        for (int i = 0; i < count; ++i) {
            items.append(RowsFixture::row(u"product-%1"_qs.arg(i), u"notInstalled"_qs));
        }
        rack()->setItems(items);
    }

private slots:
    void initTestCase() {
        // Runs once before the first window is made, as the views need both this preparation and
        // the import path when they load.
        QVERIFY(RowsFixture::prepareViews());
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    void init() {
        m_rack = std::make_unique<FixtureRack>();
        m_window = RowsFixture::makeWindow(m_engine, m_rack.get());
        QVERIFY(m_window);
        // Grabbing and clicking need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        // The window was given a plain pointer to the rack, so it has to go first.
        m_window.reset();
        m_rack.reset();
    }

    // The window's state table seen from outside: which of the three content items is visible and
    // which header keys work.
    void states_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("check");
        // The phase numbers are cast to RackInterface::PhaseKind in the test, so they have to
        // follow that enum if its order changes.
        QTest::addRow("new") << 1 << 0 << u"lookingHolder"_qs << true << false;
        QTest::addRow("ready") << 2 << 3 << u"productList"_qs << true << true;
        QTest::addRow("loading with rows") << 1 << 3 << u"productList"_qs << true << false;
        QTest::addRow("working") << 3 << 3 << u"productList"_qs << false << false;
        QTest::addRow("offline") << 0 << 3 << u"offlineHolder"_qs << true << true;
    }
    void states() {
        QFETCH(int, phase);
        QFETCH(int, rows);
        QFETCH(QString, shown);
        QFETCH(bool, move);
        QFETCH(bool, check);
        setRows(rows);
        // The move key is shown only when the copy must move; without this its state and its face
        // could not be checked.
        rack()->setMustMove(true);
        rack()->setPhaseKind(
            RackInterface::PhaseKind(phase),
            u"Ostrel can't reach the product list. Check your internet and try again."_qs);

        for (const char* name : {"lookingHolder", "productList", "offlineHolder"}) {
            // Exactly one of the three may be visible, so the two that were not chosen are checked
            // as well.
            QCOMPARE(RowsFixture::shown(find(m_window.get(), name)), shown == QLatin1String(name));
        }
        QCOMPARE(item("moveKey")->isEnabled(), move);
        QCOMPARE(item("checkKey")->isEnabled(), check);
        // Themes can be picked in every phase, even while working.
        QVERIFY(item("themesKey")->isEnabled());
        for (const char* name : {"hostQuestion", "noticeQuestion", "pickerOverlay"}) {
            QVERIFY(!RowsFixture::shown(item(name)));
        }

        // The row's name becomes part of the file name, with dashes for spaces: "loading with
        // rows" is saved as rack-loading-with-rows.png.
        const QImage image =
            screenshot(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        // The case backdrop fills the window behind everything.
        QQuickItem* backdrop = item("backdrop");
        QCOMPARE(backdrop->size(), QSizeF(820, 600));
        QVERIFY(QColor(image.pixel(2, 2)) != QColor(Qt::black));
        // A key's face is light when it can be used and dimmed when it cannot; its label sits
        // in the middle, so the face is sampled near the left edge.
        for (const char* name : {"moveKey", "checkKey"}) {
            QQuickItem* key = item(name);
            // Six points in and fourteen down lies on the face and left of the label. The gap
            // between the limits, 0.6 to 0.85, belongs to neither state, so a key that is only
            // slightly dimmed fails.
            const double face = lightnessAt(image, sceneAt(key, 6, 14));
            QVERIFY2(key->isEnabled() ? face > 0.85 : face < 0.6,
                     qPrintable(u"%1 face lightness %2"_qs.arg(QLatin1String(name)).arg(face)));
        }
        // The content area really shows the chosen panel: its message or its first row.
        QQuickItem* content = item(qPrintable(shown));
        // An item can be visible and still draw nothing, so this looks for light text in the image
        // itself.
        QVERIFY(hasLightPixels(image, content));
        // The keys stay inside the window, however long the header's texts are.
        QQuickItem* checkKey = item("checkKey");
        // The right edge may reach 820 - 16 = 804, the window's width less its margin, with half a
        // point allowed for rounding.
        QVERIFY(checkKey->mapToScene(QPointF(checkKey->width(), 0)).x() <= 820 - 16 + 0.5);
    }

    // Being offline makes three keys usable at once, TRY AGAIN, CHECK and the move key, so one
    // window can test them all. The counters add up over the test.
    void buttonsCallTheRack() {
        setRows(0);
        rack()->setPhaseKind(RackInterface::Offline, u"Offline."_qs);
        rack()->setMustMove(true);
        QQuickItem* tryAgain = nullptr;
        // The key is found by its text among all descendants of the offline message.
        for (QQuickItem* child : item("offlineHolder")->findChildren<QQuickItem*>()) {
            if (child->property("text").toString() == u"TRY AGAIN") {
                tryAgain = child;
            }
        }
        QVERIFY(tryAgain);
        click(m_window.get(), tryAgain);
        QCOMPARE(rack()->refreshes, 1);
        click(m_window.get(), item("checkKey"));
        // TRY AGAIN and CHECK lead to the same call, so the one counter goes from 1 to 2.
        QCOMPARE(rack()->refreshes, 2);
        click(m_window.get(), item("moveKey"));
        QCOMPARE(rack()->moves, 1);

        // A key that cannot be used takes no click.
        rack()->setPhaseKind(RackInterface::Working);
        click(m_window.get(), item("checkKey"));
        click(m_window.get(), item("moveKey"));
        // Both counters keep their values from before the phase changed.
        QCOMPARE(rack()->refreshes, 2);
        QCOMPARE(rack()->moves, 1);
    }

    void keysSpeakTheirHints_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addRow("move") << u"moveKey"_qs << u"MOVE TO APPLICATIONS"_qs
                              << u"Copies Ostrel to your Applications folder and opens it from "
                                 "there, so it can update itself"_qs;
        QTest::addRow("themes") << u"themesKey"_qs << u"THEMES"_qs
                                << u"Picks Ostrel's colours: the same themes as GLIMRA"_qs;
        QTest::addRow("check") << u"checkKey"_qs << u"CHECK"_qs << u"Looks for new versions"_qs;
    }
    void keysSpeakTheirHints() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, hint);
        // Makes the move key visible, as one of the rows asks for it.
        rack()->setMustMove(true);
        rack()->setPhaseKind(RackInterface::Ready);
        // Asks for what a screen reader would get: the key's role, its label as the name and its
        // hint as the description.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(item(qPrintable(key)));
        QVERIFY(spoken);
        QCOMPARE(spoken->role(), QAccessible::Button);
        QCOMPARE(spoken->text(QAccessible::Name), name);
        QCOMPARE(spoken->text(QAccessible::Description), hint);
    }

    // A screen reader's press reaches the rack like a click.
    void pressActionClicks() {
        rack()->setPhaseKind(RackInterface::Ready);
        QAccessibleInterface* check = QAccessible::queryAccessibleInterface(item("checkKey"));
        QVERIFY(check && check->actionInterface());
        // The action is called on the accessible object, so no mouse event and no position take
        // part.
        check->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(rack()->refreshes, 1);
    }

    void hostQuestionComesBeforeTheNotice() {
        setRows(2);
        rack()->setPhaseKind(RackInterface::Ready);
        // Taken before any overlay is up, as the measure for the dimming below.
        const QImage before = m_window->grabWindow();
        // The notice is raised first and the warning second, and later the notice shows by itself:
        // the rank decides what is in front, and what is covered is kept.
        rack()->showNotice(u"ALL IN"_qs, u"Everything is installed."_qs);
        rack()->setHostWarning(u"Logic Pro"_qs);

        QVERIFY(RowsFixture::shown(item("hostQuestion")));
        QVERIFY(!RowsFixture::shown(item("noticeQuestion")));
        QCOMPARE(item("hostQuestion")->property("title").toString(), u"LOGIC PRO IS OPEN"_qs);
        const QImage image = screenshot(u"host-question"_qs);
        // The dimming layer darkens the window outside the panel: the title's corner here.
        const QRect corner(0, 0, 200, 60);
        // At most four fifths of the former lightness may remain; comparing with the earlier image
        // keeps the check free of the theme's exact colours.
        QVERIFY(meanLightness(image, corner) < 0.8 * meanLightness(before, corner));

        // The dimming takes clicks: the CHECK key under it is not reached.
        click(m_window.get(), item("checkKey"));
        QCOMPARE(rack()->refreshes, 0);

        // Both questions contain an item named firstAnswer, so the search starts inside the one
        // that is meant.
        click(m_window.get(),
              find(m_window.get(), "hostQuestion")->findChild<QQuickItem*>(u"firstAnswer"_qs));
        // The first answer cancels: the warning is cleared and nothing begins. The notice that
        // waited then comes to the front.
        QCOMPARE(rack()->hostWarning(), QString());
        QCOMPARE(rack()->begins, 0);
        QVERIFY(!RowsFixture::shown(item("hostQuestion")));
        QVERIFY(RowsFixture::shown(item("noticeQuestion")));
        QCOMPARE(item("noticeQuestion")->property("title").toString(), u"ALL IN"_qs);
        // A notice has nothing to choose, so it offers one answer and hides the second.
        QVERIFY(!RowsFixture::shown(
            item("noticeQuestion")->findChild<QQuickItem*>(u"secondAnswer"_qs)));
        screenshot(u"notice"_qs);

        click(m_window.get(), item("noticeQuestion")->findChild<QQuickItem*>(u"firstAnswer"_qs));
        QVERIFY(!rack()->hasNotice());
        QVERIFY(!RowsFixture::shown(item("noticeQuestion")));
    }

    // Return and Escape reach only what is in front: under each overlay they give its first
    // answer or close the picker, and START beneath never starts a run.
    void keysReachOnlyTheOverlay_data() {
        // The overlay names are words of this test alone; its body turns them into the steps that
        // bring the overlay up.
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<int>("key");
        QTest::addRow("Return on the theme picker") << u"picker"_qs << int(Qt::Key_Return);
        QTest::addRow("Enter on the theme picker") << u"picker"_qs << int(Qt::Key_Enter);
        QTest::addRow("Escape on the theme picker") << u"picker"_qs << int(Qt::Key_Escape);
        QTest::addRow("Return on the host question") << u"host"_qs << int(Qt::Key_Return);
        QTest::addRow("Escape on the host question") << u"host"_qs << int(Qt::Key_Escape);
        QTest::addRow("Return on NOT FINISHED") << u"notice"_qs << int(Qt::Key_Return);
        QTest::addRow("Escape on NOT FINISHED") << u"notice"_qs << int(Qt::Key_Escape);
    }

    void keysReachOnlyTheOverlay() {
        QFETCH(QString, overlay);
        QFETCH(int, key);
        setRows(2);
        rack()->setPhaseKind(RackInterface::Ready);
        // With this queue START is able to start a run, as the last line of the test shows, so the
        // zero starts before it mean that the overlay kept the key.
        rack()->setQueue(2, 1000);
        // Keys reach an active window only.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The root view holds the picking property, which tells whether the picker is open apart
        // from what is still drawn.
        QObject* view = m_window->property("rackView").value<QObject*>();
        if (overlay == u"picker"_qs) {
            click(m_window.get(), item("themesKey"));
            QVERIFY(RowsFixture::shown(item("pickerOverlay")));
        } else if (overlay == u"host"_qs) {
            rack()->setHostWarning(u"Logic Pro"_qs);
            QVERIFY(RowsFixture::shown(item("hostQuestion")));
        } else {
            rack()->showNotice(u"NOT FINISHED"_qs,
                               u"Stopped. What was already installed stays."_qs);
            QVERIFY(RowsFixture::shown(item("noticeQuestion")));
        }

        // One key press has to put the overlay away. The checks after it are the same for each
        // row: nothing started, began or refreshed, and no picker, warning or notice is left.
        QTest::keyClick(m_window.get(), Qt::Key(key));
        QCOMPARE(rack()->starts, 0);
        QCOMPARE(rack()->begins, 0);
        QCOMPARE(rack()->refreshes, 0);
        QVERIFY(!view->property("picking").toBool());
        QCOMPARE(rack()->hostWarning(), QString());
        QVERIFY(!rack()->hasNotice());
        // The picker may stay visible for a moment after picking turns false, so this check waits;
        // the two questions must be gone at once.
        QTRY_VERIFY(!RowsFixture::shown(item("pickerOverlay")));
        QVERIFY(!RowsFixture::shown(item("hostQuestion")));
        QVERIFY(!RowsFixture::shown(item("noticeQuestion")));

        // With nothing in front, Return is START's again and Escape does nothing.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // Escape is tried before Return, so a start caused by it would show here and not be mixed
        // up with the one expected below.
        QCOMPARE(rack()->starts, 0);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(rack()->starts, 1);
    }

    // A notice behind the host question waits: one Return answers only the question in front.
    void oneReturnAnswersOneOverlay() {
        setRows(2);
        rack()->setPhaseKind(RackInterface::Ready);
        rack()->setQueue(2, 1000);
        rack()->showNotice(u"ALL IN"_qs, u"Restart your music program."_qs);
        rack()->setHostWarning(u"GarageBand"_qs);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The same key press must not travel on to the notice that comes to the front while it is
        // being handled.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(rack()->hostWarning(), QString());
        QVERIFY(rack()->hasNotice());
        QVERIFY(RowsFixture::shown(item("noticeQuestion")));
        // The second Return answers the notice. START gets neither of the two, though the queue
        // would let it start.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(!rack()->hasNotice());
        QCOMPARE(rack()->starts, 0);
        QCOMPARE(rack()->begins, 0);
    }

    void installAnywayBegins() {
        setRows(1);
        rack()->setPhaseKind(RackInterface::Ready);
        rack()->setHostWarning(u"GarageBand"_qs);
        QCOMPARE(item("hostQuestion")->property("title").toString(), u"GARAGEBAND IS OPEN"_qs);
        // The second answer goes ahead: it clears the warning like the first but also calls begin,
        // exactly once.
        click(m_window.get(), item("hostQuestion")->findChild<QQuickItem*>(u"secondAnswer"_qs));
        QCOMPARE(rack()->hostWarning(), QString());
        QCOMPARE(rack()->begins, 1);
    }

    void pickerWaitsForNobody() {
        setRows(1);
        rack()->setPhaseKind(RackInterface::Ready);
        click(m_window.get(), item("themesKey"));
        QVERIFY(RowsFixture::shown(item("pickerOverlay")));
        // A notice that arrives while the picker is open waits for it to close.
        rack()->showNotice(u"NOT FINISHED"_qs, u"Something went wrong."_qs);
        // The notice is kept by the rack but stays hidden, as the picker ranks above it.
        QVERIFY(!RowsFixture::shown(item("noticeQuestion")));
        screenshot(u"picker"_qs);
    }

    // Another theme rebuilds everything inside the window in its colours; the root view's own
    // state, such as the open picker, survives.
    void themeChangeRebuildsTheWindow() {
        setRows(2);
        rack()->setPhaseKind(RackInterface::Ready);
        // Kept for comparing addresses and not for use: after the theme change this item no longer
        // belongs to the window.
        QQuickItem* oldHeader = item("header");
        click(m_window.get(), item("themesKey"));
        QVERIFY(RowsFixture::shown(item("pickerOverlay")));

        ThemeStore::shared()->use(QVariant(u"ivory"_qs));
        // A different address means the header was made anew and not merely recoloured.
        QVERIFY(item("header") != oldHeader);
        QVERIFY(RowsFixture::shown(item("pickerOverlay")));
        rack()->setMustMove(true);
        // Closes the picker through the root view, which the rebuild has left in place.
        m_window->property("rackView").value<QObject*>()->setProperty("picking", false);
        const QImage image = screenshot(u"ivory"_qs);
        // The case is drawn anew in the light theme's colours.
        QVERIFY(QColor(image.pixel(2, 2)).lightnessF() > 0.6);

        // The same theme again changes nothing.
        QQuickItem* ivoryHeader = item("header");
        ThemeStore::shared()->use(QVariant(u"ivory"_qs));
        // The same address shows that choosing the current theme does not rebuild the window.
        QCOMPARE(item("header"), ivoryHeader);
        // The store outlives this test, and the lightness limits in the others expect the default
        // theme.
        ThemeStore::shared()->use(QVariant(u"default"_qs));
    }

    // The program's own row goes in through setOstrel and not among the products. Its update is
    // announced as a text without a key, because START brings it along.
    void selfUpdateItem() {
        setRows(1);
        rack()->setPhaseKind(RackInterface::Ready);
        RackItem own = RowsFixture::row(u"ostrel"_qs, u"update"_qs);
        rack()->setOstrel(own);
        QCOMPARE(item("selfUpdateText")->property("text").toString(),
                 u"OSTREL 1.4 COMES WITH START"_qs);
        // The copy does not have to move here, so the move key stays hidden.
        QVERIFY(!RowsFixture::shown(item("moveKey")));
        screenshot(u"comes-with-start"_qs);
        own.status = ItemStatus::upToDate(u"1.4"_qs);
        // The same row, now up to date, is handed over again; with nothing left to announce the
        // text disappears.
        rack()->setOstrel(own);
        QVERIFY(!RowsFixture::shown(item("selfUpdateText")));
    }
};

OSTREL_TEST_MAIN(RackViewTest)
#include "RackViewTest.moc"
