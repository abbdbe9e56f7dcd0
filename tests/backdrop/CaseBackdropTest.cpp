#include <QDateTime>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <backdrop/CaseBackdrop.h>
#include <backdrop/CaseDrawing.h>
#include <backdrop/CasePainter.h>
#include <backdrop/ReducedMotion.h>
#include <themes/ThemeStore.h>

Q_IMPORT_QML_PLUGIN(Ostrel_BackdropPlugin)

using namespace Qt::StringLiterals;

class CaseBackdropTest : public QObject {
    Q_OBJECT

    // The backdrop inside a window, made from QML as the views make it.
    struct Shown {
        QQuickWindow window;
        QQmlEngine engine;
        std::unique_ptr<QQuickItem> root;
        CaseBackdrop* backdrop = nullptr;
    };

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
        shown->root->setParentItem(shown->window.contentItem());
        shown->window.resize(160, 120);
        shown->window.show();
        return shown;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void secondsSince2001() {
        const auto at = [](const char* iso) {
            return CaseBackdrop::secondsSince2001(
                QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
        };
        QCOMPARE(at("2001-01-01T00:00:00Z"), 0.0);
        QCOMPARE(at("2001-01-01T00:00:01.250Z"), 1.25);
        QCOMPARE(at("2000-12-31T23:59:00Z"), -60.0);
        QCOMPARE(at("2026-12-16T00:00:00Z"), 819'072'000.0);
    }

    void desktopAnimationSetting_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("reduces");
        QTest::addRow("animations off") << QByteArray("false\n") << true;
        QTest::addRow("animations on") << QByteArray("true\n") << false;
        QTest::addRow("no output") << QByteArray() << false;
        QTest::addRow("an error text") << QByteArray("No such schema") << false;
    }

    void desktopAnimationSetting() {
        QFETCH(QByteArray, output);
        QFETCH(bool, reduces);
        QCOMPARE(reducesMotionFromGSettings(output), reduces);
    }

    void takesNoInputAndReportsItsTime() {
        CaseBackdrop backdrop;
        QCOMPARE(backdrop.acceptedMouseButtons(), Qt::NoButton);
        QVERIFY(!backdrop.acceptHoverEvents());
        QSignalSpy changed(&backdrop, &CaseBackdrop::reduceMotionChanged);
        backdrop.setReduceMotion(true);
        backdrop.setReduceMotion(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(backdrop.frameTime(), std::nullopt);
        backdrop.setReduceMotion(false);
        QCOMPARE(changed.count(), 2);
        const double now = CaseBackdrop::secondsSince2001(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(qAbs(*backdrop.frameTime() - now) < 5);
    }

    void stillBackdropShowsTheStillFrame() {
        const auto shown = show(true);
        QVERIFY(QTest::qWaitForWindowExposed(&shown->window));
        const QImage grabbed = shown->window.grabWindow().convertToFormat(QImage::Format_RGB32);

        QImage expected(160, 120, QImage::Format_RGB32);
        QPainter painter(&expected);
        CasePainter().paint(
            painter, CaseDrawing::frame(ThemeStore::shared()->current(), {160, 120}, std::nullopt),
            {160, 120});
        painter.end();
        QCOMPARE(grabbed.size(), expected.size());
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

QTEST_MAIN(CaseBackdropTest)
#include "CaseBackdropTest.moc"
