/*
 * Pins down the colours, words and measurements that PanelLook works out for drawing the panel.
 * Nothing is drawn: each function gets plain values and its answer is compared with a table. A
 * function ending in _data fills the rows, and Qt Test then runs its namesake once per row, where
 * QFETCH reads the columns back by name and type. Column names and types must therefore agree in
 * both halves.
 */
#include <QTest>
#include <TestEntry.h>
#include <ui/PanelLook.h>

// Test columns carry their values through Qt's meta-type system, which these lines tell about the
// types. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QList<QColor>>)
Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(PanelLook::TileGeometry)
Q_DECLARE_METATYPE(PanelLook::KeyGeometry)

using PanelLook::Drawing;
using Case = ItemStatus::Case;

namespace {
// QColor keeps alpha in 16 bits and compares it exactly. An alpha of 0.5 set this way is 32768 of
// 65535, while an 8-bit alpha of 128 would become 32896 and count as another colour.
QColor rgba(int r, int g, int b, double alpha) {
    QColor colour(r, g, b);
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}
} // namespace

class PanelLookTest : public QObject {
    Q_OBJECT

private slots:
    void panelColors_data() {
        QTest::addColumn<std::optional<QList<QColor>>>("gradient");
        QTest::addColumn<QList<QColor>>("expected");
        const QColor panel(0x19, 0x12, 0x31);
        const QList<QColor> three{QColor(0x30, 0x0E, 0x42), QColor(0x0E, 0x11, 0x35),
                                  QColor(0x00, 0x15, 0x28)};
        // Without a gradient the panel colour comes twice, so that a gradient drawn from the list
        // is one even colour. An empty list is a different case from an absent one and is passed
        // through as it is.
        QTest::addRow("no gradient gives a flat plate")
            << std::optional<QList<QColor>>() << QList<QColor>{panel, panel};
        QTest::addRow("three colours in order") << std::optional(three) << three;
        QTest::addRow("an empty gradient stays empty")
            << std::optional(QList<QColor>{}) << QList<QColor>{};
    }
    void panelColors() {
        QFETCH(std::optional<QList<QColor>>, gradient);
        QFETCH(QList<QColor>, expected);
        // The colour repeats panel from the data function; change both together.
        QCOMPARE(PanelLook::panelColors(gradient, QColor(0x19, 0x12, 0x31)), expected);
    }

    void shadows_data() {
        QTest::addColumn<bool>("onPanel");
        QTest::addColumn<double>("lightness");
        QTest::addColumn<QColor>("embossed");
        QTest::addColumn<QColor>("title");
        const QColor black80 = rgba(0, 0, 0, 0.8);
        const QColor white50 = rgba(255, 255, 255, 0.5);
        // From a lightness of 0.5 upwards a theme counts as light and its shadows turn white; 0.5
        // itself is already light. The embossed shadow on a panel ignores this and stays black,
        // while the title shadow depends on the lightness alone, which is why the last row expects
        // one of each.
        QTest::addRow("on the case of a dark theme")
            << false << 0.1031 << black80 << rgba(0, 0, 0, 0.6);
        QTest::addRow("on the case, lightness exactly one half")
            << false << 0.5 << white50 << white50;
        QTest::addRow("on the case of a light theme") << false << 0.9 << white50 << white50;
        QTest::addRow("on a panel of a light theme stays dark")
            << true << 0.9 << black80 << white50;
    }
    void shadows() {
        QFETCH(bool, onPanel);
        QFETCH(double, lightness);
        QFETCH(QColor, embossed);
        QFETCH(QColor, title);
        QCOMPARE(PanelLook::embossedShadow(onPanel, lightness), embossed);
        QCOMPARE(PanelLook::titleShadow(lightness), title);
    }

    void lamp_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<QColor>>("track");
        QTest::addColumn<std::optional<QColor>>("colour");
        QTest::addColumn<QString>("word");
        const QColor accent(0xFD, 0x6C, 0xD4);
        // The fourth colour, index 3, differs from its neighbours and from the accent, so a wrong
        // index or a needless fallback shows up as a wrong colour.
        const QList<QColor> eight{Qt::red,  Qt::green,  Qt::blue,    QColor(0x6F, 0xDA, 0x75),
                                  Qt::cyan, Qt::yellow, Qt::magenta, Qt::gray};
        const QList<QColor> three{Qt::red, Qt::green, Qt::blue};
        QTest::addRow("up to date lights the fourth track colour")
            << int(Case::upToDate) << eight << std::optional(QColor(0x6F, 0xDA, 0x75))
            << u"UP TO DATE"_qs;
        QTest::addRow("from the App Store likewise")
            << int(Case::fromAppStore) << eight << std::optional(QColor(0x6F, 0xDA, 0x75))
            << u"ON THE APP STORE"_qs;
        QTest::addRow("update lights the accent")
            << int(Case::update) << eight << std::optional(accent) << u"UPDATE"_qs;
        QTest::addRow("not installed is dark")
            << int(Case::notInstalled) << eight << std::optional<QColor>() << u"NOT INSTALLED"_qs;
        // With three colours there is no index 3, so the accent stands in.
        QTest::addRow("three track colours fall back to the accent")
            << int(Case::upToDate) << three << std::optional(accent) << u"UP TO DATE"_qs;
        QTest::addRow("no track colours fall back to the accent")
            << int(Case::fromAppStore) << QList<QColor>{} << std::optional(accent)
            << u"ON THE APP STORE"_qs;
    }
    void lamp() {
        QFETCH(int, status);
        QFETCH(QList<QColor>, track);
        QFETCH(std::optional<QColor>, colour);
        QFETCH(QString, word);
        // The status travels as an int column and becomes the enum again here.
        const auto kind = static_cast<Case>(status);
        QCOMPARE(PanelLook::lampColour(kind, track, QColor(0xFD, 0x6C, 0xD4)), colour);
        QCOMPARE(PanelLook::lampWord(kind), word);
    }

    void drawing_data() {
        QTest::addColumn<std::optional<QString>>("shape");
        QTest::addColumn<int>("drawing");
        // Names match exactly, including case. Whatever is not recognised, be it unknown, empty or
        // absent, gets the empty outline.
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

    void dotGridLightsItsSixCells() {
        QList<int> lit;
        // Starts one below and ends one above the cells 0 to 15, so an index outside the grid must
        // come back unlit.
        for (int cell = -1; cell <= 16; ++cell) {
            if (PanelLook::dotLit(cell)) {
                lit.append(cell);
            }
        }
        QCOMPARE(lit, (QList<int>{0, 3, 5, 8, 10, 15}));
    }

    void logoTile_data() {
        QTest::addColumn<QSizeF>("space");
        QTest::addColumn<PanelLook::TileGeometry>("tile");
        // The side is the shorter edge, the rest is split evenly, and the corner radius is 0.225
        // of the side. For 40 × 30 the side is 30, x is (40 - 30) / 2 = 5 and the radius 30 ×
        // 0.225 = 6.75. For 44 × 60, y is 8 and the radius 9.9.
        QTest::addRow("wide space centres a square across")
            << QSizeF(40, 30) << PanelLook::TileGeometry{5, 0, 30, 6.75};
        QTest::addRow("tall space centres it down")
            << QSizeF(44, 60) << PanelLook::TileGeometry{0, 8, 44, 9.9};
        QTest::addRow("no space draws nothing")
            << QSizeF(0, 30) << PanelLook::TileGeometry{0, 15, 0, 0};
    }
    void logoTile() {
        QFETCH(QSizeF, space);
        QFETCH(PanelLook::TileGeometry, tile);
        const auto got = PanelLook::logoTile(space.width(), space.height());
        QCOMPARE(got.x, tile.x);
        QCOMPARE(got.y, tile.y);
        QCOMPARE(got.side, tile.side);
        // qFuzzyCompare measures relative to the values and is of no use close to zero, which is
        // the radius expected in the last row; adding 1 to both sides avoids that.
        QVERIFY(qFuzzyCompare(1 + got.cornerRadius, 1 + tile.cornerRadius));
    }

    void keyGeometry_data() {
        QTest::addColumn<double>("depth");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<PanelLook::KeyGeometry>("key");
        // All rows are for a key 44 high. The first number is how far the cap drops: depth - 1
        // when pressed, so 3 for a depth of 4 and 0 for a depth of 1. The second is that drop plus
        // 44 - depth: 0 + 40, 3 + 40 and 0 + 43. The last two stay the same.
        QTest::addRow("unpressed: cap on top, a band as deep as the key below")
            << 4.0 << false << PanelLook::KeyGeometry{0, 40, 1, 43};
        QTest::addRow("pressed: the band shrinks to one point, the cap drops three")
            << 4.0 << true << PanelLook::KeyGeometry{3, 43, 1, 43};
        QTest::addRow("a flat key does not move")
            << 1.0 << true << PanelLook::KeyGeometry{0, 43, 1, 43};
    }
    void keyGeometry() {
        QFETCH(double, depth);
        QFETCH(bool, pressed);
        QFETCH(PanelLook::KeyGeometry, key);
        // Compares the whole struct at once, which needs an equality operator; whole numbers need
        // no tolerance, unlike the tile's radius.
        QCOMPARE(PanelLook::keyGeometry(44, depth, pressed), key);
    }
};

OSTREL_TEST_GUILESS_MAIN(PanelLookTest)
#include "tst_panel_look.moc"
