/*
 * Checks the pixels of the backdrop: colour conversion in Oklab, the nine-point MeshGradient, the
 * scaling done by ImageStretcher, and whole frames painted by CasePainter. Where there is no
 * simple expected colour, a test makes the same picture a second way, with QPainter's own drawing
 * or under a different transform, and compares the two. The comparison takes the largest
 * difference in any channel of any pixel, so one bad pixel is enough to fail. The limits are in
 * levels of 255 and vary with how closely the two ways can agree.
 */
#include <QPainter>
#include <QRadialGradient>
#include <QTest>
#include <TestEntry.h>
#include <backdrop/CasePainter.h>
#include <backdrop/ImageStretcher.h>
#include <backdrop/MeshGradient.h>
#include <backdrop/Oklab.h>

using namespace Qt::StringLiterals;

namespace {

// The worst channel counts, not the sum: 0xFF2E0F50 against 0xFF2D1150 differs by 1 in red and 2
// in green, which gives 2.
int channelDistance(QRgb a, QRgb b) {
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                     qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
}

// Walks the size of a, so b has to be at least as large. The callers pass images of equal size.
int largestDistance(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max(largest, channelDistance(a.pixel(x, y), b.pixel(x, y)));
        }
    }
    return largest;
}

// In the order of the mesh points: row by row from the top, left to right within a row.
const std::array<QColor, 9> meshColours{QColor(0x3B0F67), QColor(0x120F40), QColor(0x870168),
                                        QColor(0x080C30), QColor(0x58056B), QColor(0x2A0D4E),
                                        QColor(0x07494C), QColor(0x041239), QColor(0xFFEEDD)};

QImage paintedFrame(const CaseFrame& frame, QSize size, bool throughImageLayers) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (!throughImageLayers) {
        // A quarter turn there and back leaves the picture as it is but makes the
        // transform a rotation, which sends every layer through QPainter's own drawing.
        painter.rotate(90);
        painter.rotate(-90);
    }
    // A new CasePainter for each picture means that nothing it may keep from an earlier frame can
    // affect the comparison.
    CasePainter().paint(painter, frame, QSizeF(size));
    return image;
}

} // namespace

class CasePainterTest : public QObject {
    Q_OBJECT

private slots:
    void oklabRoundTrip() {
        // The result must be exact after rounding to 8 bits. The last colour has a red of only 1,
        // close to the lower end of the range, where a small conversion error would show.
        for (QRgb rgb : {0xFF000000u, 0xFFFFFFFFu, 0xFF2E0F50u, 0xFFFD6CD4u, 0xFF01F8E5u}) {
            QCOMPARE(Oklab::fromRgb(rgb).toRgb(), rgb);
        }
        QVERIFY(qAbs(Oklab::fromRgb(0xFFFFFFFF).L - 1) < 1e-6);
        QCOMPARE((Oklab{2, 0, 0}).toRgb(), 0xFFFFFFFFu); // out of range is clamped
    }

    // The corners stay put, the edge points slide along their edges and the centre moves freely.
    // Sampled at a moved point, the mesh must still give that point's own colour, to within one
    // level per channel.
    void meshPassesThroughItsNineColours() {
        const std::array<MeshPoint, 9> moved{{{0, 0},
                                              {0.62f, 0},
                                              {1, 0},
                                              {0, 0.4f},
                                              {0.35f, 0.6f},
                                              {1, 0.55f},
                                              {0, 1},
                                              {0.45f, 1},
                                              {1, 1}}};
        const MeshGradient mesh(MeshLayer{moved, meshColours});
        for (std::size_t i = 0; i < 9; ++i) {
            const QRgb at = mesh.at(moved[i].x, moved[i].y).toRgb();
            QVERIFY2(channelDistance(at, meshColours[i].rgb()) <= 1,
                     qPrintable(QString::number(i)));
        }
    }

    void meshOfOneColourIsFlat() {
        std::array<QColor, 9> same;
        same.fill(QColor(0x2A0D4E));
        QImage image(40, 30, QImage::Format_RGB32);
        MeshGradient(MeshLayer{{{{0, 0},
                                 {0.5f, 0},
                                 {1, 0},
                                 {0, 0.5f},
                                 {0.5f, 0.5f},
                                 {1, 0.5f},
                                 {0, 1},
                                 {0.5f, 1},
                                 {1, 1}}},
                               same})
            .render(image);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(channelDistance(image.pixel(x, y), 0xFF2A0D4E) <= 1);
        }
    }

    void meshSurvivesPointsOnTopOfEachOther() {
        // A very fast flow can push an edge point onto a corner.
        const std::array<MeshPoint, 9> collapsed{{{0, 0},
                                                  {0, 0},
                                                  {1, 0},
                                                  {0, 0.5f},
                                                  {0.5f, 0.5f},
                                                  {1, 0.5f},
                                                  {0, 1},
                                                  {0.5f, 1},
                                                  {1, 1}}};
        // The first two points share (0, 0), so the top edge of the upper left cell has no length,
        // and dividing by it would give infinity or NaN. The sample lies on the straight line from
        // that corner to the centre point. The colour itself is not checked, just that it is
        // finite.
        const Oklab colour = MeshGradient(MeshLayer{collapsed, meshColours}).at(0.3, 0.3);
        QVERIFY(std::isfinite(colour.L) && std::isfinite(colour.a) && std::isfinite(colour.b));
    }

    void stretchingMatchesQPaintersSmoothScaling_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QRect>("area");
        QTest::addRow("opaque, 4x across")
            << QImage::Format_RGB32 << QSize(16, 9) << QRect(0, 0, 64, 36);
        QTest::addRow("opaque, odd sizes, offset")
            << QImage::Format_RGB32 << QSize(13, 7) << QRect(5, 3, 101, 77);
        QTest::addRow("translucent over black")
            << QImage::Format_ARGB32_Premultiplied << QSize(10, 10) << QRect(2, 2, 80, 80);
        QTest::addRow("a single pixel")
            << QImage::Format_RGB32 << QSize(1, 1) << QRect(0, 0, 20, 20);
    }

    void stretchingMatchesQPaintersSmoothScaling() {
        QFETCH(QImage::Format, format);
        QFETCH(QSize, from);
        QFETCH(QRect, area);
        QImage source(from, format);
        for (int y = 0; y < from.height(); ++y) {
            for (int x = 0; x < from.width(); ++x) {
                // In the translucent row alpha climbs with x from 0 to 225, so the first column is
                // fully transparent. The colour channels follow different patterns, which makes
                // swapped channels or axes visible.
                const int alpha = format == QImage::Format_RGB32 ? 255 : (x * 25) % 256;
                source.setPixelColor(
                    x, y, QColor((x * 37) % 256, (y * 59) % 256, ((x + y) * 23) % 256, alpha));
            }
        }
        QImage ours(120, 90, QImage::Format_ARGB32_Premultiplied);
        ours.fill(Qt::black);
        // QImage copies share their pixels until one is written to, so painting on ours leaves
        // this black copy untouched. The scopes below end each painter before its image is read.
        QImage reference = ours;
        {
            QPainter painter(&ours);
            ImageStretcher().draw(painter, source, area);
        }
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(area), source);
        }
        // The whole 120 x 90 picture is compared, not just the target area, so a stretcher that
        // paints past the edge of the area fails as well.
        QVERIFY2(largestDistance(ours, reference) <= 3,
                 qPrintable(QString::number(largestDistance(ours, reference))));
    }

    void plainCaseGradient() {
        CaseFrame frame{CaseGradientLayer{QColor(0x2E0F50), QColor(0x080623)}, {}};
        const QImage image = paintedFrame(frame, {40, 300}, true);
        // The largest channel change is blue, from 80 to 35: 45 levels over 300 rows, or 0.15 per
        // row. The first and last rows must therefore show the end colours almost exactly.
        QVERIFY(channelDistance(image.pixel(20, 0), 0xFF2E0F50) <= 1);
        QVERIFY(channelDistance(image.pixel(20, 299), 0xFF080623) <= 1);
    }

    void halosAndMeshLookTheSameOnEveryPath_data() {
        QTest::addColumn<CaseFrame>("frame");
        const CaseGradientLayer black{Qt::black, Qt::black};
        // The second glow reaches past the left and bottom edges of the 600 x 450 picture, so
        // clipping is covered too. In each halo the middle stop is 0.36 of the first, as in 0.9 x
        // 0.36 = 0.324.
        QTest::addRow("large glows (overlay)")
            << CaseFrame{black,
                         {Halo{{300, 200}, 180, QColor(0xFD6CD4), {0.9, 0.324, 0}},
                          Halo{{120, 320}, 260, QColor(0x5BF3E3), {1, 0.36, 0}}}};
        QTest::addRow("small halos (sprites)")
            << CaseFrame{black,
                         {Halo{{50, 50}, 6, QColor(Qt::white), {0.75, 0.27, 0}},
                          Halo{{100, 60}, 20, QColor(0xFFB347), {0.4, 0.144, 0}}}};
        QTest::addRow("mesh") << CaseFrame{MeshLayer{{{{0, 0},
                                                       {0.55f, 0},
                                                       {1, 0},
                                                       {0, 0.45f},
                                                       {0.52f, 0.6f},
                                                       {1, 0.5f},
                                                       {0, 1},
                                                       {0.4f, 1},
                                                       {1, 1}}},
                                                     meshColours},
                                           {}};
    }

    // Paints the same frame with and without the rotation made in paintedFrame(). Both must look
    // alike, because a viewer should not be able to tell which path was taken.
    void halosAndMeshLookTheSameOnEveryPath() {
        QFETCH(CaseFrame, frame);
        const QImage fast = paintedFrame(frame, {600, 450}, true);
        const QImage plain = paintedFrame(frame, {600, 450}, false);
        QVERIFY2(largestDistance(fast, plain) <= 6,
                 qPrintable(QString::number(largestDistance(fast, plain))));
    }

    void haloMatchesAGradientFilledCircle() {
        // The halo as QPainter draws it with a radial gradient, against our sprites.
        const Halo halo{{200, 150}, 120, QColor(0xFD6CD4), {0.8, 0.288, 0}};
        const QImage ours = paintedFrame(CaseFrame{CaseGradientLayer{Qt::black, Qt::black}, {halo}},
                                         {400, 300}, true);
        QImage reference(400, 300, QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::black);
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gradient(halo.centre, halo.radius);
        // Only the alpha changes from stop to stop, at 0, a half and the full radius. The colour
        // stays the same up to the rim, so the glow fades without turning darker or grey.
        QColor stop = halo.color;
        for (int i = 0; i < 3; ++i) {
            stop.setAlphaF(float(halo.stops[std::size_t(i)]));
            gradient.setColorAt(i / 2.0, stop);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(halo.centre, halo.radius, halo.radius);
        painter.end();
        // Drawn small and stretched, the sharp tip of the ramp at the centre comes out a few
        // levels lower (8 of 255 here); everywhere else the two agree more closely.
        QVERIFY2(largestDistance(ours, reference) <= 10,
                 qPrintable(QString::number(largestDistance(ours, reference))));
    }
};

OSTREL_TEST_MAIN(CasePainterTest)
#include "CasePainterTest.moc"
