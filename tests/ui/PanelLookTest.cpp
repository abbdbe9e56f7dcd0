/*
 * Checks the rules that decide how panel pieces look by calling the PanelLook functions with plain
 * values, without a window or a QML engine. Most tests are tables: a slot ending in _data fills
 * the rows, and the slot of the same name runs once per row and fetches the columns by name, so
 * names and types have to agree on both sides. Enum values travel through the tables as int. Input
 * colours that the tables do not carry are written out again in the test bodies and must match the
 * expected ones.
 */
#include <QTest>
#include <TestEntry.h>
#include <ui/rules/PanelLook.h>

// Test tables store their cells by metatype, so the optional types used as columns are declared
// here.
Q_DECLARE_METATYPE(std::optional<QList<QColor>>)
Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(std::optional<QString>)

using PanelLook::Drawing;
using Case = ItemStatus::Case;

// The slots share no fields, so each test can run alone and in any order.
class PanelLookTest : public QObject {
    Q_OBJECT

private slots:
    // The rows keep an absent gradient apart from an empty one: only the absent one falls back to
    // the panel colour.
    void panelColors_data() {
        QTest::addColumn<std::optional<QList<QColor>>>("gradient");
        QTest::addColumn<QList<QColor>>("expected");
        const QColor panel(0x19, 0x12, 0x31);
        const QList<QColor> three{QColor(0x30, 0x0E, 0x42), QColor(0x0E, 0x11, 0x35),
                                  QColor(0x00, 0x15, 0x28)};
        // The fallback is the panel colour twice, so the result still has two stops and looks flat
        // because both are equal.
        QTest::addRow("no gradient gives a flat plate")
            << std::optional<QList<QColor>>() << QList<QColor>{panel, panel};
        QTest::addRow("three colours in order") << std::optional(three) << three;
        QTest::addRow("an empty gradient stays empty")
            << std::optional(QList<QColor>{}) << QList<QColor>{};
    }
    void panelColors() {
        QFETCH(std::optional<QList<QColor>>, gradient);
        QFETCH(QList<QColor>, expected);
        // The colour passed here is the same as panel in the rows above; change both together, or
        // the flat plate row fails.
        QCOMPARE(PanelLook::panelColors(gradient, QColor(0x19, 0x12, 0x31)), expected);
    }

    // The embossed shadow depends on where the text stands and on the lightness, the title's on
    // the lightness alone. Lightness runs from 0 to 1, and exactly 0.5 already counts as light, so
    // a dark theme lies strictly below one half.
    void shadows_data() {
        QTest::addColumn<bool>("onPanel");
        QTest::addColumn<double>("lightness");
        QTest::addColumn<bool>("embossedDark");
        QTest::addColumn<bool>("titleDark");
        QTest::addRow("on the case of a dark theme") << false << 0.1031 << true << true;
        QTest::addRow("on the case, lightness exactly one half") << false << 0.5 << false << false;
        QTest::addRow("on the case of a light theme") << false << 0.9 << false << false;
        // The two shadows part here: at lightness 0.9 the title gets white, while embossed text on
        // a panel keeps black.
        QTest::addRow("on a panel of a light theme stays dark") << true << 0.9 << true << false;
    }
    void shadows() {
        QFETCH(bool, onPanel);
        QFETCH(double, lightness);
        QFETCH(bool, embossedDark);
        QFETCH(bool, titleDark);
        const QColor embossed = PanelLook::embossedShadow(onPanel, lightness);
        const QColor title = PanelLook::titleShadow(lightness);
        // A shadow is black on what is dark and white on what is light, never grey.
        QCOMPARE(embossed.rgb(), embossedDark ? QColor(Qt::black).rgb() : QColor(Qt::white).rgb());
        // rgb() reports full opacity whatever the colour's alpha is, so these two comparisons look
        // at the colour alone and the alpha is checked separately below.
        QCOMPARE(title.rgb(), titleDark ? QColor(Qt::black).rgb() : QColor(Qt::white).rgb());
        // What lies beneath shows through.
        for (const QColor& shadow : {embossed, title}) {
            QVERIFY(shadow.alphaF() > 0 && shadow.alphaF() < 1);
        }
    }

    // Fixes the order of the strengths and not their exact values: dark embossed is above dark
    // title, dark title is above light title, and the two light ones are equal. The alphas can be
    // tuned freely as long as this order holds.
    void shadowStrengths() {
        const QColor embossedDark = PanelLook::embossedShadow(true, 0.1);
        const QColor titleDark = PanelLook::titleShadow(0.1);
        const QColor embossedLight = PanelLook::embossedShadow(false, 0.9);
        const QColor titleLight = PanelLook::titleShadow(0.9);
        // The one-point shadow under small text is crisper than the big title's, which is
        // broad enough to carry on less.
        QVERIFY(embossedDark.alphaF() > titleDark.alphaF());
        // A light shadow lifts a light case only a little, and the same under either text;
        // dark shadows are the stronger.
        QCOMPARE(embossedLight.alphaF(), titleLight.alphaF());
        QVERIFY(titleDark.alphaF() > titleLight.alphaF());
    }

    // Each row gives a status and the theme's track colours, then the lamp colour and word
    // expected from them. An absent colour means the lamp is dark.
    void lamp_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<QColor>>("track");
        QTest::addColumn<std::optional<QColor>>("colour");
        QTest::addColumn<QString>("word");
        const QColor accent(0xFD, 0x6C, 0xD4);
        // The expected green stands at index 3 and nowhere else in the list, so picking a
        // neighbouring entry would fail the test.
        const QList<QColor> eight{Qt::red,  Qt::green,  Qt::blue,    QColor(0x6F, 0xDA, 0x75),
                                  Qt::cyan, Qt::yellow, Qt::magenta, Qt::gray};
        const QList<QColor> three{Qt::red, Qt::green, Qt::blue};
        QTest::addRow("up to date lights the fourth track colour")
            << int(Case::UpToDate) << eight << std::optional(QColor(0x6F, 0xDA, 0x75))
            << u"UP TO DATE"_qs;
        QTest::addRow("from the App Store likewise")
            << int(Case::FromAppStore) << eight << std::optional(QColor(0x6F, 0xDA, 0x75))
            << u"ON THE APP STORE"_qs;
        QTest::addRow("update lights the accent")
            << int(Case::Update) << eight << std::optional(accent) << u"UPDATE"_qs;
        // The track has a fourth colour here, yet the lamp stays dark: the status decides before
        // the track is looked at.
        QTest::addRow("not installed is dark")
            << int(Case::NotInstalled) << eight << std::optional<QColor>() << u"NOT INSTALLED"_qs;
        // With three colours, index 3 is past the end of the list, so the accent takes its place.
        QTest::addRow("three track colours fall back to the accent")
            << int(Case::UpToDate) << three << std::optional(accent) << u"UP TO DATE"_qs;
        QTest::addRow("no track colours fall back to the accent")
            << int(Case::FromAppStore) << QList<QColor>{} << std::optional(accent)
            << u"ON THE APP STORE"_qs;
    }
    void lamp() {
        QFETCH(int, status);
        QFETCH(QList<QColor>, track);
        QFETCH(std::optional<QColor>, colour);
        QFETCH(QString, word);
        const auto kind = static_cast<Case>(status);
        // The accent passed here repeats the one in the rows; the fallback rows depend on the two
        // being equal.
        QCOMPARE(PanelLook::lampColour(kind, track, QColor(0xFD, 0x6C, 0xD4)), colour);
        QCOMPARE(PanelLook::lampWord(kind), word);
    }

    // Shape names match exactly, including case. Unknown, empty and absent names all end in the
    // empty outline, so a new kind of product still gets a drawing.
    void drawing_data() {
        QTest::addColumn<std::optional<QString>>("shape");
        QTest::addColumn<int>("drawing");
        QTest::addRow("glimra") << std::optional(u"glimra"_qs) << int(Drawing::dotGrid);
        QTest::addRow("pack") << std::optional(u"pack"_qs) << int(Drawing::cartridge);
        QTest::addRow("torvine") << std::optional(u"torvine"_qs) << int(Drawing::logoTile);
        QTest::addRow("capital Pack is not a pack")
            << std::optional(u"Pack"_qs) << int(Drawing::emptyOutline);
        QTest::addRow("unknown") << std::optional(u"synth"_qs) << int(Drawing::emptyOutline);
        QTest::addRow("empty text") << std::optional(QString()) << int(Drawing::emptyOutline);
        QTest::addRow("absent") << std::optional<QString>() << int(Drawing::emptyOutline);
    }
    void drawing() {
        QFETCH(std::optional<QString>, shape);
        QFETCH(int, drawing);
        QCOMPARE(int(PanelLook::drawingFor(shape)), drawing);
    }

    void dotGridLightsItsPattern() {
        // The grid row by row, as the product's mark draws it.
        const QStringList pattern{u"#..#"_qs, u".#.."_qs, u"#.#."_qs, u"...#"_qs};
        // The cells are numbered row by row, row * 4 + column, so row 2, column 2 is cell 10. The
        // pattern lights cells 0, 3, 5, 8, 10 and 15.
        QStringList drawn;
        for (int row = 0; row < 4; ++row) {
            QString line;
            for (int column = 0; column < 4; ++column) {
                line += PanelLook::dotLit(row * 4 + column) ? u'#' : u'.';
            }
            drawn.append(line);
        }
        QCOMPARE(drawn, pattern);
        // Nothing outside the sixteen cells lights.
        QVERIFY(!PanelLook::dotLit(-1));
        // Valid cells run from 0 to 15, so 16 is the first one past the end.
        QVERIFY(!PanelLook::dotLit(16));
    }

    // The side is the smaller of width and height, and what is left of the other is split evenly:
    // 40 by 30 gives side 30 and x = (40 - 30) / 2 = 5. The corner radius is 0.225 of the side, so
    // 30 gives 6.75 and 44 gives 9.9.
    void logoTile_data() {
        QTest::addColumn<QSizeF>("space");
        QTest::addColumn<TileGeometry>("tile");
        QTest::addRow("wide space centres a square across")
            << QSizeF(40, 30) << TileGeometry{5, 0, 30, 6.75};
        QTest::addRow("tall space centres it down")
            << QSizeF(44, 60) << TileGeometry{0, 8, 44, 9.9};
        // With no width the side and radius are 0, but the tile is still centred down: y = 30 / 2
        // = 15.
        QTest::addRow("no space draws nothing") << QSizeF(0, 30) << TileGeometry{0, 15, 0, 0};
    }
    void logoTile() {
        QFETCH(QSizeF, space);
        QFETCH(TileGeometry, tile);
        const auto got = PanelLook::logoTile(space.width(), space.height());
        QCOMPARE(got.x, tile.x);
        QCOMPARE(got.y, tile.y);
        QCOMPARE(got.side, tile.side);
        // qFuzzyCompare does not work against zero, and the radius is 0 in the row without space,
        // so both sides are shifted by 1.
        QVERIFY(qFuzzyCompare(1 + got.cornerRadius, 1 + tile.cornerRadius));
    }

    // A pressed cap drops by the depth less the one point that stays visible: depth 4 drops 3, and
    // depth 1 drops 0.
    void keyGeometry_data() {
        QTest::addColumn<double>("depth");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("drop");
        QTest::addRow("unpressed: cap on top, a band as deep as the key below")
            << 4.0 << false << 0.0;
        QTest::addRow("pressed: the band shrinks to one point, the cap drops three")
            << 4.0 << true << 3.0;
        QTest::addRow("a flat key does not move") << 1.0 << true << 0.0;
    }
    void keyGeometry() {
        QFETCH(double, depth);
        QFETCH(bool, pressed);
        QFETCH(double, drop);
        const double height = 44;
        const auto key = PanelLook::keyGeometry(height, depth, pressed);
        // The same key at rest is the reference that the pressed one is measured against; in the
        // unpressed row both are the same.
        const auto rest = PanelLook::keyGeometry(height, depth, false);
        // At rest the whole key is drawn inside its frame, so the frame it is pressed through
        // covers all of it: the cap from the top, with a band as deep as the key below it.
        QCOMPARE(rest.capTop, 0.0);
        // With height 44 and depth 4, the cap at rest is 40 high and the band takes the last 4.
        QCOMPARE(height - (rest.capTop + rest.capHeight), depth);
        // Pressing drops the cap and leaves only what remains of the band.
        QCOMPARE(key.capTop - rest.capTop, drop);
        QCOMPARE(height - key.capHeight, depth - drop);
        // The base behind it does not move: from one point below the top to the bottom.
        QCOMPARE(key.baseTop, 1.0);
        // These hold for the pressed and the unpressed rows alike: in a key 44 high the base is 43
        // high and starts at 1.
        QCOMPARE(key.baseTop + key.baseHeight, height);
    }
};

OSTREL_TEST_GUILESS_MAIN(PanelLookTest)
#include "PanelLookTest.moc"
