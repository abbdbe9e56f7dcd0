#include "RowsFixture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <TestEntry.h>
#include <ui/painting/PanelFonts.h>
#include <ui/painting/WindowRendering.h>

namespace {

// Every panel piece once, in the fallback colours of the default theme, on a plain case.
constexpr char gallerySource[] = R"QML(
import QtQuick
import Ostrel.Rack
import Ostrel.Ui.Pieces

Window {
    width: 560
    height: 300
    visible: true
    color: "#2E0F50"

    Column {
        x: 20
        y: 20
        spacing: 20

        Row {
            spacing: 12
            Key { objectName: "keyUp"; width: 100; height: 44; text: "START" }
            Key { objectName: "keyDown"; width: 100; height: 44; text: "START"; down: true }
            Key { objectName: "keyOff"; width: 100; height: 44; text: "START"; enabled: false }
            EmbossedText { text: "ON THE CASE"; size: 11; printedOnPanel: false }
        }

        // The lamps take an ItemStatus case by name.
        Row {
            spacing: 24
            StatusLamp { objectName: "lamp-upToDate"; status: ItemStatus.UpToDate }
            StatusLamp { objectName: "lamp-update"; status: ItemStatus.Update }
            StatusLamp { objectName: "lamp-fromAppStore"; status: ItemStatus.FromAppStore }
            StatusLamp { objectName: "lamp-notInstalled"; status: ItemStatus.NotInstalled }
        }

        PanelPlate {
            objectName: "plate"
            width: 520
            height: 84
            cornerRadius: 12

            Row {
                x: 20
                y: 20
                spacing: 20
                ProductShape { objectName: "shape-glimra"; shape: "glimra"; width: 44; height: 44 }
                ProductShape { objectName: "shape-pack"; shape: "pack"; width: 44; height: 44 }
                ProductShape { objectName: "shape-torvine"; shape: "torvine"; width: 44; height: 44 }
                ProductShape { objectName: "shape-Pack"; shape: "Pack"; width: 44; height: 44 }
                ProductShape { objectName: "shape-none"; width: 44; height: 44 }
                EmbossedText { text: "ON A PANEL"; size: 11 }
            }
        }
    }
}
)QML";

// Whether two colours are the same within a small rounding of the renderer.
bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor a, QColor b) {
    return a.name() + QStringLiteral(" instead of ") + b.name();
}

} // namespace

class PanelPiecesTest : public QObject {
    Q_OBJECT

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QImage m_image;

    QQuickItem* item(const QString& name) const {
        QQuickItem* found = RowsFixture::findOne(m_window->contentItem(), name);
        if (found == nullptr) {
            qFatal("no item %s", qPrintable(name));
        }
        return found;
    }

    QColor pixel(const QString& name, qreal x, qreal y) const {
        return m_image.pixelColor(item(name)->mapToScene(QPointF(x, y)).toPoint());
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        WindowRendering::choose();
        QVERIFY(PanelFonts::install());
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData(gallerySource, QUrl(QStringLiteral("qrc:/test/Gallery.qml")));
        std::unique_ptr<QObject> created(component.create());
        QVERIFY2(created, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow*>(created.release()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_image = m_window->grabWindow();
        QDir().mkpath(QStringLiteral("screenshots"));
        m_image.save(QStringLiteral("screenshots/panel-pieces.png"));
    }

    void cleanupTestCase() { m_window.reset(); }

    // A raised key shows its dark base band at the bottom; a pressed one covers it with the
    // cap, which then leaves the top of the frame to the base.
    void keyPressMovesTheCap() {
        QVERIFY(pixel(u"keyUp"_qs, 8, 42).lightnessF() < 0.3);
        QVERIFY(pixel(u"keyUp"_qs, 8, 2).lightnessF() > 0.8);
        QVERIFY(pixel(u"keyDown"_qs, 8, 42).lightnessF() > 0.8);
        QVERIFY(pixel(u"keyDown"_qs, 8, 2).lightnessF() < 0.3);
    }

    void disabledKeyIsDimmed() {
        const double up = pixel(u"keyUp"_qs, 8, 20).lightnessF();
        const double off = pixel(u"keyOff"_qs, 8, 20).lightnessF();
        QVERIFY2(off < up - 0.15, qPrintable(u"%1 vs %2"_qs.arg(off).arg(up)));
    }

    void lampColours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("glows");
        QTest::addRow("up to date") << u"upToDate"_qs << QColor(0x6F, 0xDA, 0x75) << true;
        QTest::addRow("update") << u"update"_qs << QColor(0xFD, 0x6C, 0xD4) << true;
        QTest::addRow("from the App Store")
            << u"fromAppStore"_qs << QColor(0x6F, 0xDA, 0x75) << true;
        QTest::addRow("not installed") << u"notInstalled"_qs << QColor(0x12, 0x0C, 0x22) << false;
    }
    void lampColours() {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QFETCH(bool, glows);
        const QString name = u"lamp-"_qs + status;
        const qreal middle = item(name)->height() / 2;
        const QColor centre = pixel(name, 5, middle);
        QVERIFY2(near(centre, colour), qPrintable(describe(centre, colour)));
        // Just outside the lamp: the glow tints the case, a dark lamp leaves it alone.
        const QColor outside = pixel(name, -2, middle);
        QCOMPARE(!near(outside, QColor(0x2E, 0x0F, 0x50), 10), glows);
    }

    void dotGridLightsTheFirstCell() {
        // The grid is 37 points square, centred in 44: cell 0 starts at 3.5.
        const QColor lit = pixel(u"shape-glimra"_qs, 7, 7);
        const QColor dark = pixel(u"shape-glimra"_qs, 17, 7);
        QVERIFY2(near(lit, QColor(0xFD, 0x6C, 0xD4), 10), qPrintable(lit.name()));
        QVERIFY(dark.lightnessF() < 0.4);
    }

    void cartridgeAndOutline() {
        // Cartridge body 26 × 22 centred in 44: its lower-left area is the body colour.
        const QColor body = pixel(u"shape-pack"_qs, 11, 28);
        QVERIFY2(near(body, QColor(0x35, 0x2E, 0x4A)), qPrintable(body.name()));
        // "Pack" is not a pack: the outline's border lies 6 points in, not a body.
        const QColor notBody = pixel(u"shape-Pack"_qs, 11, 28);
        QVERIFY(!near(notBody, QColor(0x35, 0x2E, 0x4A)));
        const QColor outline = pixel(u"shape-Pack"_qs, 7, 22);
        QVERIFY2(outline.lightnessF() > notBody.lightnessF() + 0.2, qPrintable(outline.name()));
    }

    void logoTileIsClippedToRoundedCorners() {
        const QImage logo(u":/ostrel/images/TorvineLogo.png"_qs);
        QVERIFY(!logo.isNull());
        // In the middle, the tile shows the logo itself, scaled to the tile.
        const QImage scaled = logo.scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QColor middle = scaled.pixelColor(22, 22);
        const QColor shown = pixel(u"shape-torvine"_qs, 22, 22);
        QVERIFY2(near(shown, middle, 40), qPrintable(describe(shown, middle)));
        // The corner is cut off: the plate shows through where the square's corner would be.
        const QColor corner = pixel(u"shape-torvine"_qs, 0.5, 0.5);
        QVERIFY2(!near(corner, logo.pixelColor(0, 0), 12), qPrintable(corner.name()));
    }
};

OSTREL_TEST_MAIN(PanelPiecesTest)
#include "PanelPiecesTest.moc"
