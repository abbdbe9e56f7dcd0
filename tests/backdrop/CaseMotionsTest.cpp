/*
 * Checks which shapes CaseDrawing::motion() puts on a canvas for a named effect, without painting
 * a pixel. A test calls drawn() with an effect name, the theme built here, a window size in points
 * and a time in seconds, then picks shapes by type with only() or compares their order with
 * kinds(). Some tests pin exact numbers at one moment, others compare two times or two window
 * sizes to see how particles move. The pinned numbers hold for the 820 x 600 window and the two
 * colours set in theme().
 */
#include "Primitives.h"

#include <QTest>
#include <TestEntry.h>
#include <cmath>
#include <themes/HexColor.h>

using namespace Qt::StringLiterals;

namespace {

const QSizeF window(820, 600);
const QColor white = QColor::fromRgbF(1, 1, 1);

// The two replaced colours differ, so a test can tell which one an effect took: motes, glints and
// some rain drops show glow, fireflies show lampOn.
OstrelTheme theme() {
    OstrelTheme t = OstrelTheme::fallback();
    t.palette.glow = u"#5BF3E3"_s;
    t.colors.lampOn = u"#FD6CD4"_s;
    return t;
}

// The centre of every particle of an effect, taken from the one shape each particle always
// draws, in particle order.
QList<QPointF> particles(const QString& effect, QSizeF size, double time) {
    // Callers compare two results entry by entry, so index i has to mean the same particle in
    // both. That holds for effects that draw all their particles at any time. Glints drop out of
    // the canvas between flashes, which would shift the indices.
    const CaseDrawing::Canvas canvas = drawn(effect, theme(), size, time);
    QList<QPointF> result;
    if (effect == u"bubbles"_s) {
        for (const Ring& ring : only<Ring>(canvas))
            result.append(ring.centre);
    } else if (effect == u"rain"_s) {
        for (const Strokes& drop : only<Strokes>(canvas))
            result.append(drop.lines[0].p1());
    } else if (effect == u"snow"_s) {
        for (const CasePrimitive& primitive : canvas)
            result.append(std::holds_alternative<Disc>(primitive)
                              ? std::get<Disc>(primitive).centre
                              : std::get<Halo>(primitive).centre);
    } else {
        for (const Disc& disc : only<Disc>(canvas))
            result.append(disc.centre);
    }
    return result;
}

} // namespace

class CaseMotionsTest : public QObject {
    Q_OBJECT

private slots:
    // Names match exactly: a different case, a space at either end or a missing plural s makes a
    // name unknown, and the canvas stays empty.
    void unknownOrMiscapitalisedNamesDrawNothing_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"Snow", "SNOW", "starwheel", "StarWheel", "snow ", " rain", "", "sparkles", "glint"})
            QTest::addRow("%s", name) << QString::fromLatin1(name);
    }

    void unknownOrMiscapitalisedNamesDrawNothing() {
        QFETCH(QString, name);
        QVERIFY(drawn(name, theme(), window, 1234.5).empty());
    }

    // The letters are those of kinds(): H halo, D disc, O oval, R ring, S strokes. Order counts
    // too: "RO" repeated means each ring comes directly before its own highlight.
    void shapesPerEffectAtTheStillTime_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("shapes");
        QTest::addRow("motes: a halo and a disc each") << u"motes"_s << u"HD"_s.repeated(26);
        QTest::addRow("snow: discs in layers 1 and 2, halos in layer 3")
            << u"snow"_s << u"D"_s.repeated(48) + u"H"_s.repeated(7);
        QTest::addRow("fireflies: the 10 lit ones") << u"fireflies"_s << u"HD"_s.repeated(10);
        QTest::addRow("bubbles: a ring and a highlight each")
            << u"bubbles"_s << u"RO"_s.repeated(26);
        QTest::addRow("embers: all glowing") << u"embers"_s << u"HD"_s.repeated(34);
        QTest::addRow("twinkle: the 4 flashing ones") << u"twinkle"_s << u"HSD"_s.repeated(4);
        QTest::addRow("starWheel: the 14 inside the window")
            << u"starWheel"_s << u"D"_s.repeated(14);
        QTest::addRow("rain: 63 drops") << u"rain"_s << u"S"_s.repeated(63);
        QTest::addRow("glints: only glint 4 is flashing") << u"glints"_s << u"SH"_s;
    }

    void shapesPerEffectAtTheStillTime() {
        QFETCH(QString, effect);
        QFETCH(QString, shapes);
        QCOMPARE(kinds(drawn(effect, theme(), window, CaseDrawing::stillTime)), shapes);
    }

    // Pins one particle closely, so a change in how its place, size or brightness is derived shows
    // up here. The halo comes first and the disc lies over it. With this size the disc's radius is
    // 0.6 x 1.528 = 0.917 and the halo's 3.2 x 1.528 = 4.890.
    void firstMote() {
        const CaseDrawing::Canvas canvas = drawn(u"motes"_s, theme(), window, 4321.0);
        const Halo halo = std::get<Halo>(canvas[0]);
        const Disc disc = std::get<Disc>(canvas[1]);
        const double size = 1.52826366;
        const double brightness = 0.5642639833047283;
        const QPointF centre(219.0405499650533, 154.41885646509036);
        QCOMPARE(disc, (Disc{centre, 0.6 * size, colorFromHex(u"#5BF3E3"), 0.7 * brightness}));
        QCOMPARE(halo.centre, centre);
        QCOMPARE(halo.radius, 3.2 * size);
        QCOMPARE(halo.stops[0], 0.3 * brightness);
        QCOMPARE(halo.stops[1], 0.3 * brightness * 0.36);
    }

    void snowLayers() {
        const CaseDrawing::Canvas canvas = drawn(u"snow"_s, theme(), window, 812.25);
        const QList<Disc> discs = only<Disc>(canvas);
        const QList<Halo> halos = only<Halo>(canvas);
        QCOMPARE(discs.size(), 48);
        for (qsizetype i = 0; i < discs.size(); ++i) {
            const bool nearLayer = i < 30;
            QCOMPARE(discs[i].opacity, nearLayer ? 0.8 * 0.4 : 0.8 * 0.6);
            QCOMPARE(discs[i].color, white);
            // A disc is drawn at 0.8 of the flake's size, and the limits are stated for the size.
            // A drawn radius of 0.6 gives 0.75, which fits the first layer's 0.5 to 0.9.
            const double radius = discs[i].radius / 0.8;
            QVERIFY(nearLayer ? radius >= 0.5 && radius <= 0.9 : radius >= 0.9 && radius <= 1.5);
        }
        for (const Halo& halo : halos) {
            QVERIFY(halo.radius >= 1.6 && halo.radius <= 2.4);
            QCOMPARE(halo.stops, (std::array<double, 3>{0.75, 0.75 * 0.36, 0}));
        }
    }

    void rainLayers() {
        const QList<Strokes> drops = only<Strokes>(drawn(u"rain"_s, theme(), window, 99.0));
        QCOMPARE(drops.size(), 63);
        int inGlow = 0;
        for (qsizetype i = 0; i < drops.size(); ++i) {
            // The drops come layer by layer: 34, then 20, then 9. Each layer is longer, wider and
            // more opaque than the one before.
            const int layer = i < 34 ? 0 : i < 54 ? 1 : 2;
            QCOMPARE(drops[i].count, 1);
            QCOMPARE(drops[i].opacity, (std::array{0.14, 0.26, 0.42})[layer]);
            QCOMPARE(drops[i].width, (std::array{0.5, 0.7, 0.9})[layer]);
            const QLineF line = drops[i].lines[0];
            const double length = line.dy();
            QVERIFY(length >= (std::array{5, 10, 18})[layer] &&
                    length <= (std::array{10, 18, 28})[layer]);
            QCOMPARE(line.dx(), -0.16 * length);
            inGlow += drops[i].color == colorFromHex(u"#5BF3E3") ? 1 : 0;
        }
        QCOMPARE(inGlow, 16); // the drops whose fifth number is above 0.72
    }

    void bubbleShapes() {
        const CaseDrawing::Canvas canvas = drawn(u"bubbles"_s, theme(), window, 31.0);
        const Ring ring = std::get<Ring>(canvas[0]);
        const Oval highlight = std::get<Oval>(canvas[1]);
        QCOMPARE(ring.opacity, 0.4);
        QCOMPARE(ring.width, 0.7);
        const double r = ring.radius;
        QVERIFY(r >= 1.2 && r <= 4.6);
        // The highlight sits up and to the left and scales with the ring. For r = 4 and a centre
        // of (100, 100) it starts at (98.2, 97.8) and measures 2 x 1.6, so it ends just right of
        // the centre at x = 100.2.
        QCOMPARE(highlight.rect,
                 QRectF(ring.centre.x() - 0.45 * r, ring.centre.y() - 0.55 * r, 0.5 * r, 0.4 * r));
        QCOMPARE(highlight.opacity, 0.5);
    }

    void fireflyAndEmberColours() {
        for (const Disc& disc : only<Disc>(drawn(u"fireflies"_s, theme(), window, 4321.0))) {
            QCOMPARE(disc.color, colorFromHex(u"#FD6CD4"));
            QCOMPARE(disc.radius, 1.4);
            // A firefly that is drawn must be more opaque than 0.0475; dimmer ones have to stay
            // off the canvas altogether.
            QVERIFY(disc.opacity > 0.95 * 0.05);
        }
        // Embers cool from yellow to red as they rise (y shrinks with the progress p).
        for (const Disc& ember : only<Disc>(drawn(u"embers"_s, theme(), window, 77.0))) {
            QCOMPARE(ember.color.redF(), 1.0f);
            QVERIFY(ember.color.greenF() >= 0.55f && ember.color.greenF() <= 0.9f);
            QVERIFY(ember.centre.y() <= 604);
        }
    }

    void glintCyclesAndSeeds() {
        const QColor glow = colorFromHex(u"#5BF3E3");
        // At t = 4321 only glint 4 flashes: cycle 1236 of 3.5 s, 0.137 of the way in.
        const CaseDrawing::Canvas canvas = drawn(u"glints"_s, theme(), window, 4321.0);
        const Strokes cross = std::get<Strokes>(canvas[0]);
        const double x = 102.75912000000001;
        const double y = 269.631;
        // Glint 4 runs 5.48 s ahead, so its cycle count is 4326.48 / 3.5 = 1236.137. The flash
        // fills the first 0.35 of a cycle, which puts it 0.137 / 0.35 = 0.392 of the way through,
        // and the square of sin(0.392 pi) is 0.889. That makes L about 4.445 and the opacity
        // 0.756.
        const double beta = 0.8889089949276453;
        const double L = 5 * beta;
        QCOMPARE(cross.count, 2);
        QCOMPARE(cross.lines[0], QLineF(x - L, y, x + L, y));
        QCOMPARE(cross.lines[1], QLineF(x, y - 1.4 * L, x, y + 1.4 * L));
        QCOMPARE(cross.opacity, 0.85 * beta);
        QCOMPARE(cross.width, 0.8);
        QCOMPARE(cross.color, glow);
        const Halo halo = std::get<Halo>(canvas[1]);
        QCOMPARE(halo.radius, 1.2 * L);
        QCOMPARE(halo.stops[0], 0.5 * beta);
    }

    void glintFourIsGlintZeroLaterElsewhere() {
        // Same 3.5 s period; glint 4 is 4 x 1.37 = 5.48 s further into its cycles.
        // Search a moment where glint 0 flashes alone at t + 5.48 and glint 4 alone at t.
        int compared = 0;
        for (double t = 0; t < 40 && compared < 3; t += 0.25) {
            const QList<Strokes> later =
                only<Strokes>(drawn(u"glints"_s, theme(), window, t + 5.48));
            const QList<Strokes> now = only<Strokes>(drawn(u"glints"_s, theme(), window, t));
            if (later.size() != 1 || now.size() != 1)
                continue;
            const QPointF zeroAt = later[0].lines[0].center();
            const QPointF fourAt = now[0].lines[0].center();
            if (qAbs(later[0].opacity - now[0].opacity) > 1e-9)
                continue; // a different glint is the only one flashing
            // Equal opacity shows both glints equally far into a flash, so places worked out from
            // the phase alone would coincide here.
            QVERIFY(zeroAt != fourAt);
            ++compared;
        }
        // Without this the test would pass even if the search never found a moment to compare.
        QVERIFY(compared > 0);
    }

    void twoGlintsCanShowAtOnce() {
        bool both = false;
        for (double t = 0; t < 60 && !both; t += 0.05)
            both = only<Strokes>(drawn(u"glints"_s, theme(), window, t)).size() >= 2;
        QVERIFY(both);
    }

    void glintsShowDuringTheFirst35PercentOfTheirCycle() {
        // Glint 0: cycle 3.5 s starting at t = 0, so it shows for t in (0, 1.225) only.
        const auto glintZeroShows = [](double t) {
            for (const Strokes& s : only<Strokes>(drawn(u"glints"_s, theme(), window, t))) {
                // Turns the opacity back into beta and compares it with the pulse glint 0 would
                // have at t. At 0.6 s into the cycle w is 0.6 / 3.5 / 0.35 = 0.490 and beta 0.999.
                // From 1.225 s on w is held at 1, where beta is practically 0, so a visible cross
                // of another glint does not match.
                const double beta = s.opacity / 0.85;
                const double w = std::min(1.0, std::fmod(t, 3.5) / 3.5 / 0.35);
                if (qAbs(beta - std::pow(std::sin(M_PI * w), 2)) < 1e-12)
                    return true;
            }
            return false;
        };
        QVERIFY(glintZeroShows(3.5 + 0.6));
        QVERIFY(!glintZeroShows(3.5 + 1.3));
        QVERIFY(!glintZeroShows(3.5 + 3.0));
    }

    void twinkleAndGlintPositionsScaleWithTheWindow() {
        // Twice the width and half the height must double x and halve y. The middle of a cross's
        // first line stands for its position.
        for (const QString& effect : {u"twinkle"_s, u"glints"_s}) {
            const QList<Strokes> a = only<Strokes>(drawn(effect, theme(), {820, 600}, 4321.0));
            const QList<Strokes> b = only<Strokes>(drawn(effect, theme(), {1640, 300}, 4321.0));
            QCOMPARE(a.size(), b.size());
            for (qsizetype i = 0; i < a.size(); ++i) {
                QCOMPARE(b[i].lines[0].center().x(), 2 * a[i].lines[0].center().x());
                QCOMPARE(b[i].lines[0].center().y(), a[i].lines[0].center().y() / 2);
                QCOMPARE(b[i].lines[0].length(), a[i].lines[0].length()); // sizes in points
            }
        }
    }

    void swayStaysInPointsWhenTheWindowWidens() {
        // Snow: x = x0 + sway, with x0 a share of the width and the sway in points.
        const QList<QPointF> narrow = particles(u"snow"_s, {820, 600}, 1000.0);
        const QList<QPointF> wide = particles(u"snow"_s, {1640, 600}, 1000.0);
        for (qsizetype i = 0; i < narrow.size(); ++i) {
            // Doubling the width doubles the share and leaves the sway alone, so the subtraction
            // cancels the sway. A flake at a quarter of the width gives (410 + sway) - (205 +
            // sway) = 205. A sway that grew with the window would leave a remainder in x0.
            const double x0 = wide[i].x() - narrow[i].x(); // the narrow window's x0
            QVERIFY(x0 >= 0 && x0 < 820);
            QCOMPARE(wide[i].y(), narrow[i].y());
        }
    }

    void wrappingParticlesReenterWithoutAJump_data() {
        QTest::addColumn<QString>("effect");
        QTest::addRow("motes") << u"motes"_s;
        QTest::addRow("snow") << u"snow"_s;
        QTest::addRow("bubbles") << u"bubbles"_s;
        QTest::addRow("embers") << u"embers"_s;
        QTest::addRow("rain") << u"rain"_s;
    }

    void wrappingParticlesReenterWithoutAJump() {
        QFETCH(QString, effect);
        const double step = 0.05;
        // An ember's sway grows to 10 points as it rises and restarts at 0 below the window;
        // by then it has cooled to nothing, so the restart is never seen.
        const double jumpLimit = effect == u"embers"_s ? 10.5 : 5;
        int wraps = 0;
        QList<QPointF> before = particles(effect, window, 1000.0);
        for (double t = 1000.0 + step; t < 1030.0; t += step) {
            const QList<QPointF> after = particles(effect, window, t);
            QCOMPARE(after.size(), before.size());
            for (qsizetype i = 0; i < after.size(); ++i) {
                const double dx = after[i].x() - before[i].x();
                const double dy = after[i].y() - before[i].y();
                // Ordinary movement in one 0.05 s step is tiny, so a change of more than 300
                // points in y or 410 in x is taken for a wrap to the opposite edge.
                const bool wrapped =
                    qAbs(dy) > window.height() / 2 || qAbs(dx) > window.width() / 2;
                if (!wrapped)
                    continue;
                // For rain, a drop going from y = 610 to y = -10 has dy = -620 and lands about
                // 0.16 x 620 = 99.2 points further right, so dx + 0.16 * dy stays near 0.
                ++wraps;
                // Only one coordinate jumps; the other moves on as usual. Rain slants
                // with its height, so its x follows the jump by 0.16 of it.
                if (qAbs(dy) > window.height() / 2 && effect == u"rain"_s)
                    QVERIFY2(qAbs(dx + 0.16 * dy) < 30, qPrintable(effect));
                else if (qAbs(dy) > window.height() / 2)
                    QVERIFY2(qAbs(dx) < jumpLimit,
                             qPrintable(u"%1 %2: dx %3"_s.arg(effect).arg(i).arg(dx)));
                else
                    QVERIFY2(qAbs(dy) < 5,
                             qPrintable(u"%1 %2: dy %3"_s.arg(effect).arg(i).arg(dy)));
            }
            before = after;
        }
        QVERIFY(wraps > 0);
    }

    // Two separate calls with equal arguments must give equal canvases, which rules out random
    // numbers or a clock being read while drawing.
    void stillTimeDrawsTheSamePictureEveryTime() {
        for (const QString& effect : {u"motes"_s, u"fireflies"_s, u"twinkle"_s, u"glints"_s}) {
            QCOMPARE(drawn(effect, theme(), window, 4321.0),
                     drawn(effect, theme(), window, 4321.0));
        }
    }

    void starWheelTurnsOncePer900Seconds() {
        const CaseDrawing::Canvas now = drawn(u"starWheel"_s, theme(), window, 100.0);
        const CaseDrawing::Canvas turned = drawn(u"starWheel"_s, theme(), window, 1000.0);
        QCOMPARE(now.size(), turned.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            const Disc a = std::get<Disc>(now[i]);
            const Disc b = std::get<Disc>(turned[i]);
            // The angle is rounded differently one turn later, so the centres get a tolerance of
            // 1e-6 points. Comparing by index relies on the full turn bringing back the same stars
            // in the same order.
            QVERIFY(QLineF(a.centre, b.centre).length() < 1e-6);
            QCOMPARE(a.opacity, 0.5);
            QCOMPARE(a.color, QColor::fromRgbF(0.92f, 0.94f, 1.0f));
        }
    }

    void emptyCanvasDrawsNothing() {
        for (const QString& effect : {u"embers"_s, u"snow"_s, u"rain"_s})
            QVERIFY(drawn(effect, theme(), {0, 0}, 10.0).empty());
    }
};

// The Q_OBJECT class is defined in this .cpp file, so the code moc generates for it has to be
// included after the class.
OSTREL_TEST_GUILESS_MAIN(CaseMotionsTest)
#include "CaseMotionsTest.moc"
