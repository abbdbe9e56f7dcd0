/*
 * Tests the backdrop item in real windows: its clock, how it reads the desktop's animation
 * setting, and that it stands still or moves accordingly. The settings are redirected to a
 * temporary folder before the first test, so gsettings runs started here leave the user's own
 * setting alone. The picture tests wait for the window to be exposed, then compare grabs of it
 * with each other or with a frame painted directly.
 */
#include <QDateTime>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <TestEntry.h>
#include <backdrop/CaseBackdrop.h>
#include <backdrop/CaseDrawing.h>
#include <backdrop/CasePainter.h>
#include <platform/desktop/MotionPreference.h>
#include <themes/ThemeStore.h>

using namespace Qt::StringLiterals;

class CaseBackdropTest : public QObject {
    Q_OBJECT

    // The backdrop inside a window, made from QML as the views make it.
    struct Shown {
        // The order of the members matters: they are destroyed from the last to the first, so the
        // item goes before the engine that made it and the window it sits in. The plain pointer
        // only looks into root and owns nothing.
        QQuickWindow window;
        QQmlEngine engine;
        std::unique_ptr<QQuickItem> root;
        CaseBackdrop* backdrop = nullptr;
    };

    // Returns as soon as the window has been asked to show; the caller must wait for its exposure
    // before grabbing a picture.
    std::unique_ptr<Shown> show(bool reduceMotion) {
        auto shown = std::make_unique<Shown>();
        QQmlComponent component(&shown->engine);
        component.setData(R"(
            import QtQuick
            import Ostrel.Backdrop
            CaseBackdrop { width: 160; height: 120 })",
                          QUrl(u"qrc:/test/Backdrop.qml"_s));
        shown->root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!shown->root)
            qWarning() << component.errorString();
        shown->backdrop = qobject_cast<CaseBackdrop*>(shown->root.get());
        shown->backdrop->setReduceMotion(reduceMotion);
        // This sets only the visual parent, so root stays the owner of the item.
        shown->root->setParentItem(shown->window.contentItem());
        shown->window.resize(160, 120);
        shown->window.show();
        return shown;
    }

    // The desktop's settings for this test alone: a file that every gsettings run started
    // from here reads and writes, and that a watcher sees change.
    QTemporaryDir m_settings;

    // Blocks until gsettings has ended. A program that cannot be started gives a negative result
    // from execute(), so that also returns false.
    static bool setAnimations(bool on) {
        return QProcess::execute(QStandardPaths::findExecutable(u"gsettings"_s),
                                 {u"set"_s, u"org.gnome.desktop.interface"_s,
                                  u"enable-animations"_s, on ? u"true"_s : u"false"_s}) == 0;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The keyfile backend keeps its settings below XDG_CONFIG_HOME. Child processes inherit
        // the environment they are started with, so both variables must be set before the first
        // gsettings run.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_settings.path()));
    }

    void secondsSince2001() {
        // The texts end in Z, so the results do not depend on the time zone of the machine.
        const auto at = [](const char* iso) {
            return CaseBackdrop::secondsSince2001(
                QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
        };
        QCOMPARE(at("2001-01-01T00:00:00Z"), 0.0);
        QCOMPARE(at("2001-01-01T00:00:01.250Z"), 1.25);
        QCOMPARE(at("2000-12-31T23:59:00Z"), -60.0);
        // 9480 days of 86,400 seconds; leap days are counted, leap seconds are not.
        QCOMPARE(at("2026-12-16T00:00:00Z"), 819'072'000.0);
    }

    void desktopAnimationSetting_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("reduces");
        QTest::addRow("animations off") << QByteArray("false\n") << true;
        QTest::addRow("animations on") << QByteArray("true\n") << false;
        // Only a clear "false" reduces motion; empty output or an error text leaves the animation
        // on.
        QTest::addRow("no output") << QByteArray() << false;
        QTest::addRow("an error text") << QByteArray("No such schema") << false;
    }

    void desktopAnimationSetting() {
        QFETCH(QByteArray, output);
        QFETCH(bool, reduces);
        QCOMPARE(MotionPreference::reducesMotionFromGSettings(output), reduces);
    }

    // There are three outcomes here: reduce, do not reduce, and empty for a line about some other
    // key, which says nothing about motion.
    void desktopAnimationChange_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<bool>>("reduces");
        QTest::addRow("turned off")
            << QByteArray("enable-animations: false") << std::optional(true);
        QTest::addRow("turned on") << QByteArray("enable-animations: true") << std::optional(false);
        QTest::addRow("another key")
            << QByteArray("enable-hot-corners: false") << std::optional<bool>();
        // The key has to match in full up to the colon, not just at its start.
        QTest::addRow("a key that only starts the same")
            << QByteArray("enable-animations-extra: false") << std::optional<bool>();
    }

    void desktopAnimationChange() {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<bool>, reduces);
        QCOMPARE(MotionPreference::reducesMotionFromMonitorLine(line), reduces);
    }

    // A change of the desktop's setting reaches a backdrop on screen within a second, both
    // ways: it stops on the still frame, then moves again.
    void followsTheDesktopSettingLive() {
        if (QStandardPaths::findExecutable(u"gsettings"_s).isEmpty()) {
            QSKIP("gsettings is not installed");
        }
        // Set before the backdrop exists, so the test starts from a known state whatever ran
        // earlier.
        QVERIFY(setAnimations(true));
        QQuickWindow window;
        CaseBackdrop backdrop(window.contentItem());
        backdrop.setSize({160, 120});
        window.resize(160, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!backdrop.reduceMotion());
        QVERIFY(backdrop.frameTime());
        // The watcher is a child that starts on its own; give it a moment to listen.
        QTest::qWait(300);

        QSignalSpy changed(&backdrop, &CaseBackdrop::reduceMotionChanged);
        QVERIFY(setAnimations(false));
        QTRY_VERIFY_WITH_TIMEOUT(backdrop.reduceMotion(), 1000);
        QCOMPARE(backdrop.frameTime(), std::nullopt);
        const QImage still = window.grabWindow();
        // Two grabs 150 ms apart must be identical, which a backdrop that still moved would fail.
        QTest::qWait(150);
        QCOMPARE(window.grabWindow(), still);

        QVERIFY(setAnimations(true));
        QTRY_VERIFY_WITH_TIMEOUT(!backdrop.reduceMotion(), 1000);
        // One signal for each direction; a repeated report of the same value would raise the
        // count.
        QCOMPARE(changed.count(), 2);
        QTest::qWait(150);
        QVERIFY(window.grabWindow() != still);
    }

    void takesNoInputAndReportsItsTime() {
        CaseBackdrop backdrop;
        QCOMPARE(backdrop.acceptedMouseButtons(), Qt::NoButton);
        QVERIFY(!backdrop.acceptHoverEvents());
        QSignalSpy changed(&backdrop, &CaseBackdrop::reduceMotionChanged);
        backdrop.setReduceMotion(true);
        // Setting the same value again must stay silent, so the count below is 1 and not 2.
        backdrop.setReduceMotion(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(backdrop.frameTime(), std::nullopt);
        backdrop.setReduceMotion(false);
        QCOMPARE(changed.count(), 2);
        const double now = CaseBackdrop::secondsSince2001(QDateTime::currentMSecsSinceEpoch());
        // The two clock readings are taken at slightly different moments, hence a tolerance, here
        // 5 seconds.
        QVERIFY(qAbs(*backdrop.frameTime() - now) < 5);
    }

    void stillBackdropShowsTheStillFrame() {
        const auto shown = show(true);
        QVERIFY(QTest::qWaitForWindowExposed(&shown->window));
        // Both pictures use the same pixel format, so the channels can be compared directly.
        const QImage grabbed = shown->window.grabWindow().convertToFormat(QImage::Format_RGB32);

        QImage expected(160, 120, QImage::Format_RGB32);
        QPainter painter(&expected);
        CasePainter().paint(
            painter, CaseDrawing::frame(ThemeStore::shared()->current(), {160, 120}, std::nullopt),
            {160, 120});
        // The painter must be finished before the image is read.
        painter.end();
        // Checked before the loop, which reads the same coordinates from both images.
        QCOMPARE(grabbed.size(), expected.size());
        // Keeps the worst difference of a single channel: (10, 20, 30) against (11, 20, 33) gives
        // 3 and would fail, as up to 2 is allowed for rounding on the way through the window.
        int largest = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                const QRgb a = grabbed.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                largest = std::max({largest, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                    qAbs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(largest <= 2, qPrintable(QString::number(largest)));
    }

    void animatedBackdropMovesWithTheClock() {
        const auto shown = show(false);
        QVERIFY(QTest::qWaitForWindowExposed(&shown->window));
        const QImage first = shown->window.grabWindow();
        QTest::qWait(300);
        QVERIFY(shown->window.grabWindow() != first);
    }
};

OSTREL_TEST_MAIN(CaseBackdropTest)
#include "CaseBackdropTest.moc"
