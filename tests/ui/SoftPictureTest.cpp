#include <QTest>
#include <TestEntry.h>
#include <ui/painting/SoftPicture.h>

// The pictures of shadows and glows: how the edge fades, where the corners are cut, and
// how shapes lie over each other and over the picture's border.
class SoftPictureTest : public QObject {
    Q_OBJECT

private slots:
    void coverage_data() {
        QTest::addColumn<double>("inset");
        QTest::addColumn<double>("softness");
        QTest::addColumn<double>("expected");
        QTest::addRow("nothing at the edge") << 0.0 << 4.0 << 0.0;
        QTest::addRow("nothing outside") << -3.0 << 4.0 << 0.0;
        QTest::addRow("half way in, half the colour") << 2.0 << 4.0 << 0.5;
        QTest::addRow("a quarter in, as a blur's edge") << 1.0 << 4.0 << 0.14;
        QTest::addRow("full colour at the softness") << 4.0 << 4.0 << 1.0;
        QTest::addRow("full colour deeper in") << 9.0 << 4.0 << 1.0;
        QTest::addRow("no softness: inside") << 0.5 << 0.0 << 1.0;
        QTest::addRow("no softness: outside") << -0.5 << 0.0 << 0.0;
    }
    void coverage() {
        QFETCH(double, inset);
        QFETCH(double, softness);
        QFETCH(double, expected);
        QVERIFY2(std::abs(SoftPicture::coverage(inset, softness) - expected) < 0.01,
                 qPrintable(QString::number(SoftPicture::coverage(inset, softness))));
    }

    void paintsAFadingRoundedShape_data() {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        // A 40 x 20 frame with round ends (radius 10), fading over 4 pixels, in red at
        // half opacity.
        QTest::addRow("centre") << QPoint(20, 10) << 128;
        QTest::addRow("deep inside the round end") << QPoint(6, 10) << 128;
        QTest::addRow("the pixel on the edge, barely") << QPoint(0, 10) << 6;
        QTest::addRow("corner cut off by the round end") << QPoint(1, 1) << 0;
        QTest::addRow("a pixel and a half in, under half") << QPoint(20, 1) << 38;
    }
    void paintsAFadingRoundedShape() {
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        QImage image = SoftPicture::blank(QSize(40, 20));
        SoftPicture::paint(image, {QRectF(0, 0, 40, 20), 10, 4, QColor(255, 0, 0, 128)});
        const QRgb painted = image.pixel(pixel);
        QVERIFY2(std::abs(qAlpha(painted) - alpha) <= 2,
                 qPrintable(QString::number(qAlpha(painted))));
        // Premultiplied: the red channel never exceeds the alpha, and no other colour leaks in.
        QCOMPARE(qRed(painted), qAlpha(painted));
        QCOMPARE(qGreen(painted), 0);
        QCOMPARE(qBlue(painted), 0);
    }

    void laysShapesOverEachOther() {
        QImage image = SoftPicture::blank(QSize(10, 10));
        SoftPicture::paint(image, {QRectF(0, 0, 10, 10), 0, 0, QColor(0, 0, 255)});
        SoftPicture::paint(image, {QRectF(0, 0, 10, 10), 0, 0, QColor(255, 0, 0, 128)});
        QCOMPARE(image.pixel(5, 5), qRgba(128, 0, 127, 255));
    }

    void keepsToThePicture() {
        // A frame reaching past every side paints only the pixels the picture has, and a
        // picture in another pixel format is left as it is.
        QImage image = SoftPicture::blank(QSize(8, 8));
        SoftPicture::paint(image, {QRectF(-20, -20, 48, 48), 4, 2, Qt::white});
        QCOMPARE(image.pixel(0, 0), qRgba(255, 255, 255, 255));
        QCOMPARE(image.pixel(7, 7), qRgba(255, 255, 255, 255));

        QImage other(8, 8, QImage::Format_RGB32);
        other.fill(Qt::black);
        const QImage before = other;
        SoftPicture::paint(other, {QRectF(0, 0, 8, 8), 0, 0, Qt::white});
        QCOMPARE(other, before);
    }
};

OSTREL_TEST_MAIN(SoftPictureTest)
#include "SoftPictureTest.moc"
