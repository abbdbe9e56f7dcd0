/*
 * Tests the drawing lists behind the backdrop without opening a window: the random stream, the
 * mesh points, the bottom layer, the stars, the glows and the assembled frame. A frame has a
 * bottom layer and a canvas, an ordered list of shapes which the tests unpack by type. The themes
 * start from the fallback with stars and motions removed, so that only the part under test draws.
 * An empty time stands for reduced motion.
 */
#include "Primitives.h"

#include <QTest>
#include <TestEntry.h>
#include <backdrop/Xorshift.h>
#include <cmath>
#include <themes/HexColor.h>

using namespace Qt::StringLiterals;

// Registers the type with Qt's metatype system, through which the data columns carry their values.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// A theme that draws nothing on the canvas but the given glows; tests that need stars or motions
// put them back afterwards.
OstrelTheme themeWithGlows(QList<OstrelTheme::Glow> glows) {
    OstrelTheme theme = OstrelTheme::fallback();
    theme.backdrop.stars = 0;
    theme.backdrop.motions = {};
    theme.backdrop.glows = std::move(glows);
    return theme;
}

using Points = std::array<MeshPoint, 9>;

// The mesh at rest: three rows of three points, from the top left to the bottom right, with index
// 4 in the centre.
constexpr Points grid{
    {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}}};

} // namespace

class CaseDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void xorshiftStream() {
        Xorshift random{0x432B48B8CE5DEDBF};
        QCOMPARE(random.next(), 0x79CB03CA2645D9A4ull);
        QCOMPARE(random.next(), 0x5E98131BEE65BB17ull);
        QCOMPARE(random.next(), 0x6C5777605CF755A1ull);
        // A second generator with the same seed, since the first has already moved on. A unit is
        // the last six decimal digits of the raw number over a million: 0x79CB03CA2645D9A4 ends in
        // 932452 in decimal, giving 0.932452.
        Xorshift units{0x432B48B8CE5DEDBF};
        QCOMPARE(units.unit(), 0.932452);
        QCOMPARE(units.unit(), 0.934871);
        QCOMPARE(units.unit(), 0.323105);
        QCOMPARE(units.unit(), 0.024778);
    }

    void meshPoints_data() {
        QTest::addColumn<std::optional<double>>("time");
        QTest::addColumn<double>("flow");
        QTest::addColumn<Points>("expected");
        // In the first three rows nothing may move: without a time, with no flow, and with a
        // negative flow, which counts as none.
        QTest::addRow("no time") << std::optional<double>() << 1.0 << grid;
        QTest::addRow("flow 0") << std::optional(1000.0) << 0.0 << grid;
        QTest::addRow("negative flow") << std::optional(1000.0) << -2.0 << grid;
        // The corners stay put, the middle of an edge slides only along that edge, and the centre
        // moves both ways. Here the top middle goes from x 0.5 to about 0.516 while its y stays 0.
        // Hexadecimal literals state the floats exactly.
        QTest::addRow("t 1000, flow 1") << std::optional(1000.0) << 1.0
                                        << Points{{{0, 0},
                                                   {0x1.084db4p-1f, 0},
                                                   {1, 0},
                                                   {0, 0x1.3f9160p-1f},
                                                   {0x1.fd69e6p-2f, 0x1.adf774p-2f},
                                                   {1, 0x1.a42008p-2f},
                                                   {0, 1},
                                                   {0x1.4b3d04p-1f, 1},
                                                   {1, 1}}};
        QTest::addRow("t 123456.789, flow 0.7") << std::optional(123456.789) << 0.7
                                                << Points{{{0, 0},
                                                           {0x1.27572cp-1f, 0},
                                                           {1, 0},
                                                           {0, 0x1.b2f190p-2f},
                                                           {0x1.213972p-1f, 0x1.994f6cp-2f},
                                                           {1, 0x1.1adae0p-1f},
                                                           {0, 1},
                                                           {0x1.eb0ebcp-2f, 1},
                                                           {1, 1}}};
    }

    void meshPoints() {
        QFETCH(std::optional<double>, time);
        QFETCH(double, flow);
        QFETCH(Points, expected);
        const Points points = CaseDrawing::points(time, flow);
        // QCOMPARE forgives small differences between floats, so this uses == and prints nine
        // digits, enough to tell two different floats apart.
        for (std::size_t i = 0; i < 9; ++i) {
            // Bit for bit: the motion is defined in single precision.
            QVERIFY2(points[i].x == expected[i].x && points[i].y == expected[i].y,
                     qPrintable(u"point %1: %2, %3"_s.arg(i)
                                    .arg(points[i].x, 0, 'g', 9)
                                    .arg(points[i].y, 0, 'g', 9)));
        }
    }

    // Eight and ten sit on either side of the one count that makes a mesh; none checks that an
    // empty list falls back as well.
    void gradientIsTheMeshOnlyForNineColours_data() {
        QTest::addColumn<int>("colours");
        QTest::addRow("eight") << 8;
        QTest::addRow("nine") << 9;
        QTest::addRow("ten") << 10;
        QTest::addRow("none") << 0;
    }

    void gradientIsTheMeshOnlyForNineColours() {
        QFETCH(int, colours);
        OstrelTheme theme = OstrelTheme::fallback();
        theme.backdrop.mesh.clear();
        // Colour i has i + 1 as its blue digits, from #000001 up to #000009 for the nine, so
        // checking the first and last colour also shows that their order is kept.
        for (int i = 0; i < colours; ++i)
            theme.backdrop.mesh.append(u"#0000%1"_s.arg(i + 1, 2, 10, QLatin1Char('0')));
        const BottomLayer layer = CaseDrawing::gradient(theme, 1000.0);
        if (colours == 9) {
            const auto& mesh = std::get<MeshLayer>(layer);
            QCOMPARE(mesh.points, CaseDrawing::points(1000.0, 1.0));
            QCOMPARE(mesh.colors[0], QColor::fromRgb(0, 0, 1));
            QCOMPARE(mesh.colors[8], QColor::fromRgb(0, 0, 9));
        } else {
            QCOMPARE(std::get<CaseGradientLayer>(layer),
                     (CaseGradientLayer{colorFromHex(u"#2E0F50"), colorFromHex(u"#080623")}));
        }
    }

    // Pins the field to exact numbers, so a change in the order or the use of the random draws
    // shows up here. The 40 stars give 48 shapes: a disc each, and a halo for 8 of them.
    void starField() {
        CaseDrawing::Canvas canvas;
        CaseDrawing::starField(canvas, {820, 600}, 40);
        QCOMPARE(only<Disc>(canvas).size(), 40);
        QCOMPARE(only<Halo>(canvas).size(), 8); // the stars with a size factor above 0.55
        const Disc first = std::get<Disc>(canvas.front()); // a small star: no halo
        QCOMPARE(first.centre, QPointF(764.61064, 535.0928156801092));
        QCOMPARE(first.radius, 0.37960005084278725);
        QCOMPARE(first.opacity, 0.2634545685649033);
        QCOMPARE(first.color, QColor(Qt::white));
        for (const Halo& halo : only<Halo>(canvas))
            QCOMPARE(halo.stops, (std::array<double, 3>{0.2, 0.072, 0}));
        // Every star is followed by its own disc, every halo precedes its star's disc.
        QVERIFY(!kinds(canvas).contains(u"HH"_s));
        QVERIFY(!kinds(canvas).endsWith(u'H'));
    }

    // The second field is twice as wide and half as high, so x doubles and y halves while the
    // radius stays. Places are therefore shares of the size, and the same stars appear in both.
    void starsKeepTheirRelativePlaces() {
        CaseDrawing::Canvas small;
        CaseDrawing::Canvas large;
        CaseDrawing::starField(small, {820, 600}, 40);
        CaseDrawing::starField(large, {1640, 300}, 40);
        QCOMPARE(small.size(), large.size());
        const QList<Disc> a = only<Disc>(small);
        const QList<Disc> b = only<Disc>(large);
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].centre.x(), a[i].centre.x() * 2);
            QCOMPARE(b[i].centre.y(), a[i].centre.y() / 2);
            QCOMPARE(b[i].radius, a[i].radius);
        }
    }

    void noStarsForZeroOrLess() {
        for (qint64 count : {0, -5}) {
            // There are no glows or motions either, so a single star would leave the canvas
            // non-empty.
            OstrelTheme theme = themeWithGlows({});
            theme.backdrop.stars = count;
            QVERIFY(CaseDrawing::frame(theme, {820, 600}, 1000.0).canvas.empty());
        }
    }

    void glows_data() {
        QTest::addColumn<OstrelTheme::Glow>("glow");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<std::optional<double>>("time");
        QTest::addColumn<std::optional<Halo>>("expected");
        const QColor red = QColor::fromRgb(255, 0, 0);
        const std::optional<double> still;
        // For the first glow the breath is sin(0.17 t) / 2 + 1/2: 0 at this time, 1 at twice it.
        const double outBreath = 1.5 * M_PI / 0.17;
        // 0.17 t is a quarter turn here, so the sine is 1 and the breath is 1.
        const double inBreath = 0.5 * M_PI / 0.17;
        // The opacity is strength * (1 - share + share * breath), with the strength 0.8 and the
        // breathing share 0.5: 0.8 * (0.5 + 0.5 * 0.6) = 0.64. The middle stop is 0.36 of that and
        // the last is 0. The centre is (0.25 * 1000, 0.5 * 800).
        QTest::addRow("still: breath 0.6")
            << OstrelTheme::Glow{0.25, 0.5, 0.5, 0.8, 0.5, u"#FF0000"_s} << QSizeF(1000, 800)
            << still << std::optional(Halo{{250, 400}, 400, red, {0.64, 0.64 * 0.36, 0}});
        // 0.5 * 800 = 400; the width of 3000 plays no part in the radius.
        QTest::addRow("radius is a share of the height only")
            << OstrelTheme::Glow{1, 0, 0.5, 0.5, 0, u"#FF0000"_s} << QSizeF(3000, 800) << still
            << std::optional(Halo{{3000, 0}, 400, red, {0.5, 0.18, 0}});
        // The middle stop comes from the clamped value, 1 * 0.36. Clamping each stop by itself
        // would leave 2 * 0.36 = 0.72 there.
        QTest::addRow("strength 2 is clamped at the stops")
            << OstrelTheme::Glow{0.5, 0.5, 0.1, 2, 0, u"#FF0000"_s} << QSizeF(100, 100) << still
            << std::optional(Halo{{50, 50}, 10, red, {1, 0.36, 0}});
        QTest::addRow("fully breathing, breathed in")
            << OstrelTheme::Glow{0.5, 0.5, 0.1, 0.5, 1, u"#FF0000"_s} << QSizeF(100, 100)
            << std::optional(inBreath) << std::optional(Halo{{50, 50}, 10, red, {0.5, 0.18, 0}});
        // With a breathing share of 1 and a breath of 0 nothing is left of the opacity, and no
        // halo is added at all, not even a transparent one.
        QTest::addRow("fully breathing, breathed out")
            << OstrelTheme::Glow{0.5, 0.5, 0.1, 1, 1, u"#FF0000"_s} << QSizeF(100, 100)
            << std::optional(outBreath) << std::optional<Halo>();
        QTest::addRow("strength 0") << OstrelTheme::Glow{0.5, 0.5, 0.1, 0, 0, u"#FF0000"_s}
                                    << QSizeF(100, 100) << still << std::optional<Halo>();
        // An opacity of exactly 0.003 is still left out; it has to be above that to be drawn.
        QTest::addRow("opacity at the threshold")
            << OstrelTheme::Glow{0.5, 0.5, 0.1, 0.003, 0, u"#FF0000"_s} << QSizeF(100, 100) << still
            << std::optional<Halo>();
        QTest::addRow("radius 0") << OstrelTheme::Glow{0.5, 0.5, 0, 1, 0, u"#FF0000"_s}
                                  << QSizeF(100, 100) << still << std::optional<Halo>();
        // A negative radius is dropped like a zero one, even at full strength.
        QTest::addRow("negative radius") << OstrelTheme::Glow{0.5, 0.5, -1, 1, 0, u"#FF0000"_s}
                                         << QSizeF(100, 100) << still << std::optional<Halo>();
    }

    void glows() {
        QFETCH(OstrelTheme::Glow, glow);
        QFETCH(QSizeF, size);
        QFETCH(std::optional<double>, time);
        QFETCH(std::optional<Halo>, expected);
        CaseDrawing::Canvas canvas;
        CaseDrawing::glows(canvas, themeWithGlows({glow}), size, time);
        if (!expected) {
            QVERIFY(canvas.empty());
            return;
        }
        QCOMPARE(canvas.size(), std::size_t(1));
        const Halo halo = std::get<Halo>(canvas.front());
        QCOMPARE(halo.centre, expected->centre);
        QCOMPARE(halo.radius, expected->radius);
        QCOMPARE(halo.color, expected->color);
        // The stops are products of rounded numbers, so they are compared within a tiny margin.
        for (std::size_t i = 0; i < 3; ++i)
            QVERIFY(qAbs(halo.stops[i] - expected->stops[i]) < 1e-12);
    }

    void laterGlowsBreatheOnTheirOwn() {
        // Glow i breathes as sin(1.9 i + (0.04 i + 0.17) t) / 2 + 1/2.
        const OstrelTheme::Glow glow{0.5, 0.5, 0.1, 1, 1, u"#FFFFFF"_s};
        CaseDrawing::Canvas canvas;
        // At this time the three breaths are about 0.80, 0.20 and 0.03, far enough apart to tell
        // the glows from each other and all strong enough to be drawn.
        const double t = 77.7;
        CaseDrawing::glows(canvas, themeWithGlows({glow, glow, glow}), {100, 100}, t);
        QCOMPARE(canvas.size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            const double breath = std::sin(i * 1.9 + (i * 0.04 + 0.17) * t) * 0.5 + 0.5;
            // Strength and breathing share are both 1, so the first stop is the breath itself.
            QCOMPARE(std::get<Halo>(canvas[std::size_t(i)]).stops[0], breath);
        }
    }

    void frameDrawsStarsThenGlowsThenMotionsInOrder() {
        OstrelTheme theme = themeWithGlows({{0.5, 0.5, 0.3, 1, 0, u"#FF0000"_s}});
        theme.backdrop.stars = 3;
        // The name in the middle is not a known motion; it must be skipped without disturbing the
        // ones around it.
        theme.backdrop.motions = {u"bubbles"_s, u"nothing"_s, u"starWheel"_s};
        const QSizeF size(820, 600);
        const CaseFrame frame = CaseDrawing::frame(theme, size, 500.0);

        // Built by hand in the required order. Canvases compare shape by shape, so the same shapes
        // in another order would fail.
        CaseDrawing::Canvas expected;
        CaseDrawing::starField(expected, size, 3);
        CaseDrawing::glows(expected, theme, size, 500.0);
        CaseDrawing::motion(u"bubbles", theme, expected, size, 500.0);
        CaseDrawing::motion(u"starWheel", theme, expected, size, 500.0);
        QCOMPARE(frame.canvas, expected);
        QCOMPARE(frame.bottom, CaseDrawing::gradient(theme, 500.0));
    }

    // Without a time the mesh rests on the plain grid, the glows hold a breath of 0.6, and the
    // motions are drawn as they stand at the fixed time 4321, so that they still appear in the
    // picture.
    void reducedMotionIsOneStillPicture() {
        OstrelTheme theme = themeWithGlows({{0.5, 0.5, 0.3, 1, 0.5, u"#FF0000"_s}});
        theme.backdrop.motions = {u"twinkle"_s, u"snow"_s};
        const QSizeF size(820, 600);
        const CaseFrame still = CaseDrawing::frame(theme, size, std::nullopt);
        QCOMPARE(std::get<MeshLayer>(still.bottom).points, grid);
        CaseDrawing::Canvas expected;
        CaseDrawing::glows(expected, theme, size, std::nullopt);
        CaseDrawing::motion(u"twinkle", theme, expected, size, 4321.0);
        CaseDrawing::motion(u"snow", theme, expected, size, 4321.0);
        QCOMPARE(still.canvas, expected);
        // 1 * (0.5 + 0.5 * 0.6) = 0.8.
        QCOMPARE(std::get<Halo>(expected.front()).stops[0], 0.8); // breath 0.6
    }

    // Drawing into an existing frame must keep its buffer: an unchanged data pointer shows that
    // the second call did not move the canvas to new memory.
    void framesReuseTheirStorage() {
        OstrelTheme theme = OstrelTheme::fallback();
        theme.backdrop.motions = {u"rain"_s};
        CaseFrame frame;
        CaseDrawing::frame(frame, theme, {820, 600}, 10.0);
        const auto* storage = frame.canvas.data();
        CaseDrawing::frame(frame, theme, {820, 600}, 10.05);
        QCOMPARE(frame.canvas.data(), storage);
        // The reused frame must equal a fresh one, so nothing of the earlier drawing may remain in
        // it.
        QCOMPARE(frame, CaseDrawing::frame(theme, {820, 600}, 10.05));
    }
};

OSTREL_TEST_GUILESS_MAIN(CaseDrawingTest)
#include "CaseDrawingTest.moc"
