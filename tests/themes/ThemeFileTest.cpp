/*
 * Tests ThemeFile::decode from both sides: which documents it reads, value by value, and which it
 * rejects as a whole. Most cases start from one valid document built by the helpers of
 * ThemeJson.h, change a single place with replacedAt, turn the result into bytes and decode it.
 * Wrong types and absent required keys must fail, while odd but well-typed values must come
 * through unchanged. The values of the built-in theme are pinned at the end.
 */
#include "ThemeJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <TestEntry.h>
#include <themes/ThemeFile.h>

using namespace Qt::StringLiterals;

// Makes the optional list known to Qt's meta-type system, so it can be a column of test data.
Q_DECLARE_METATYPE(std::optional<QStringList>)

class ThemeFileTest : public QObject {
    Q_OBJECT

    QJsonObject validDocument() const {
        // The default is the second theme, so a decoder that simply took the first would be
        // noticed. The paths in the rows below count on the lists distinctTheme fills: two glows,
        // two motions, two gradient colours and four track colours.
        return documentJson(
            u"b"_s, {distinctTheme(u"a"_s, u"CLASSIC"_s), distinctTheme(u"b"_s, u"SPACE"_s)});
    }

    // A value that is no object would become an empty object here, so raw documents of other kinds
    // are written as bytes by hand below.
    static QByteArray bytes(const QJsonValue& value) {
        return QJsonDocument(value.toObject()).toJson();
    }

private slots:
    // Writes two themes and reads them back. Within a theme no colour repeats, so a decoder that
    // filled caseBottom from the key caseTop would yield #000001 in place of #000002 and fail the
    // comparison.
    void everyKeyReadsIntoItsOwnField() {
        const OstrelTheme a = distinctTheme(u"a"_s, u"CLASSIC"_s);
        const OstrelTheme b = distinctTheme(u"b"_s, u"SPACE"_s);
        const auto file = ThemeFile::decode(bytes(documentJson(u"b"_s, {a, b})));
        QVERIFY(file);
        QCOMPARE(file->defaultID, u"b"_s);
        QCOMPARE(file->themes, (QList<OstrelTheme>{a, b}));
    }

    // A row names one place in the valid document and what to put there. Rows go into both themes
    // and into nested lists, so a decoder that checks only the first theme or the outer level is
    // caught.
    void oneBadValueRejectsTheWholeDocument_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QJsonValue>("value");
        // Undefined makes replacedAt remove the key, while null keeps the key and gives it a null
        // value. The two are separate cases for the decoder.
        const QJsonValue gone(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);

        QTest::addRow("default missing") << QStringList{u"default"_s} << gone;
        QTest::addRow("default null") << QStringList{u"default"_s} << null;
        QTest::addRow("default a number") << QStringList{u"default"_s} << QJsonValue(3);
        QTest::addRow("themes missing") << QStringList{u"themes"_s} << gone;
        QTest::addRow("themes an object") << QStringList{u"themes"_s} << QJsonValue(QJsonObject{});
        QTest::addRow("a theme that is a text")
            << QStringList{u"themes"_s, u"1"_s} << QJsonValue(u"b"_s);
        QTest::addRow("second theme without glowStrength")
            << QStringList{u"themes"_s, u"1"_s, u"glowStrength"_s} << gone;
        // A boolean must not be taken for the number 1.
        QTest::addRow("glowStrength true")
            << QStringList{u"themes"_s, u"0"_s, u"glowStrength"_s} << QJsonValue(true);
        QTest::addRow("id a number") << QStringList{u"themes"_s, u"0"_s, u"id"_s} << QJsonValue(7);
        QTest::addRow("about null") << QStringList{u"themes"_s, u"0"_s, u"about"_s} << null;
        QTest::addRow("collection missing")
            << QStringList{u"themes"_s, u"0"_s, u"collection"_s} << gone;
        // Stars is a whole number, so a fraction is rejected and not rounded; 40.0 is accepted
        // further down.
        QTest::addRow("stars 40.5")
            << QStringList{u"themes"_s, u"1"_s, u"backdrop"_s, u"stars"_s} << QJsonValue(40.5);
        QTest::addRow("stars a text")
            << QStringList{u"themes"_s, u"1"_s, u"backdrop"_s, u"stars"_s} << QJsonValue(u"40"_s);
        QTest::addRow("flow a text")
            << QStringList{u"themes"_s, u"0"_s, u"backdrop"_s, u"flow"_s} << QJsonValue(u"1"_s);
        QTest::addRow("mesh not a list")
            << QStringList{u"themes"_s, u"0"_s, u"backdrop"_s, u"mesh"_s}
            << QJsonValue(u"#000000"_s);
        QTest::addRow("motions holding a number")
            << QStringList{u"themes"_s, u"0"_s, u"backdrop"_s, u"motions"_s, u"1"_s}
            << QJsonValue(2);
        QTest::addRow("glows missing")
            << QStringList{u"themes"_s, u"0"_s, u"backdrop"_s, u"glows"_s} << gone;
        QTest::addRow("glow without breathes")
            << QStringList{u"themes"_s, u"1"_s, u"backdrop"_s, u"glows"_s, u"1"_s, u"breathes"_s}
            << gone;
        QTest::addRow("glow colour a number")
            << QStringList{u"themes"_s, u"0"_s, u"backdrop"_s, u"glows"_s, u"0"_s, u"color"_s}
            << QJsonValue(0x123456);
        QTest::addRow("glow a list")
            << QStringList{u"themes"_s, u"0"_s, u"backdrop"_s, u"glows"_s, u"0"_s}
            << QJsonValue(QJsonArray{});
        QTest::addRow("backdrop missing")
            << QStringList{u"themes"_s, u"1"_s, u"backdrop"_s} << gone;
        QTest::addRow("caseTop null")
            << QStringList{u"themes"_s, u"0"_s, u"colors"_s, u"caseTop"_s} << null;
        QTest::addRow("lampOn missing")
            << QStringList{u"themes"_s, u"1"_s, u"colors"_s, u"lampOn"_s} << gone;
        // Index 2 is the third of four colours, so the list has to be checked beyond its first
        // entry.
        QTest::addRow("trackColors holding null")
            << QStringList{u"themes"_s, u"0"_s, u"colors"_s, u"trackColors"_s, u"2"_s} << null;
        QTest::addRow("palette without glow")
            << QStringList{u"themes"_s, u"0"_s, u"palette"_s, u"glow"_s} << gone;
        QTest::addRow("palette a text")
            << QStringList{u"themes"_s, u"0"_s, u"palette"_s} << QJsonValue(u"#FFFFFF"_s);
        // The gradient may be absent or null, but once it has another value it must be a list of
        // texts.
        QTest::addRow("panelGradient a text")
            << QStringList{u"themes"_s, u"0"_s, u"panelGradient"_s} << QJsonValue(u"#FFFFFF"_s);
        QTest::addRow("panelGradient holding a number")
            << QStringList{u"themes"_s, u"0"_s, u"panelGradient"_s, u"0"_s} << QJsonValue(1);
    }

    void oneBadValueRejectsTheWholeDocument() {
        QFETCH(QStringList, path);
        QFETCH(QJsonValue, value);
        // The untouched document has to decode first; otherwise the rejection below could have a
        // cause other than the replaced value. A mistyped last key in an object does not pass
        // unnoticed either: it is added as an unknown key, which the decoder ignores, and the row
        // fails.
        QVERIFY(ThemeFile::decode(bytes(validDocument())));
        QVERIFY(!ThemeFile::decode(bytes(replacedAt(validDocument(), path, value))));
    }

    // Covers well-formed JSON with another top level as well as text that does not parse, here one
    // cut off after the colon and one with no bytes.
    void documentsThatAreNoObjectAreRejected_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("a list") << QByteArray("[]");
        QTest::addRow("null") << QByteArray("null");
        QTest::addRow("not JSON") << QByteArray("{\"default\": ");
        QTest::addRow("empty") << QByteArray();
    }

    void documentsThatAreNoObjectAreRejected() {
        QFETCH(QByteArray, json);
        QVERIFY(!ThemeFile::decode(json));
    }

    void panelGradientAbsentNullOrEmpty_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QStringList>>("expected");
        QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined)
                                 << std::optional<QStringList>();
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << std::optional<QStringList>();
        // An empty list is a gradient with no colours, which must stay distinct from having no
        // gradient: the optional holds a value.
        QTest::addRow("empty list stays empty")
            << QJsonValue(QJsonArray{}) << std::optional<QStringList>(QStringList{});
        // The third text is no colour, yet it is kept: the decoder checks that entries are texts,
        // not that they can be read as colours.
        QTest::addRow("three colours")
            << QJsonValue(QJsonArray{u"#010203"_s, u"#040506"_s, u"x"_s})
            << std::optional<QStringList>(QStringList{u"#010203"_s, u"#040506"_s, u"x"_s});
    }

    void panelGradientAbsentNullOrEmpty() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QStringList>, expected);
        // The valid document has a gradient of its own, so the first row really removes one and
        // the others overwrite it.
        const QJsonValue doc =
            replacedAt(validDocument(), {u"themes"_s, u"0"_s, u"panelGradient"_s}, value);
        const auto file = ThemeFile::decode(bytes(doc));
        QVERIFY(file);
        QCOMPARE(file->themes.at(0).panelGradient, expected);
    }

    void unknownKeysAreIgnoredAtEveryLevel() {
        QJsonValue doc = validDocument();
        // These keys do not exist yet, so replacedAt adds them, at the top level, in a theme, in
        // its colours and in a glow.
        doc = replacedAt(doc, {u"version"_s}, 4);
        doc = replacedAt(doc, {u"themes"_s, u"0"_s, u"author"_s}, u"someone"_s);
        doc = replacedAt(doc, {u"themes"_s, u"0"_s, u"colors"_s, u"extra"_s}, QJsonValue::Null);
        doc = replacedAt(doc, {u"themes"_s, u"1"_s, u"backdrop"_s, u"glows"_s, u"0"_s, u"z"_s},
                         QJsonArray{1, 2});
        QCOMPARE(ThemeFile::decode(bytes(doc)), ThemeFile::decode(bytes(validDocument())));
        // Two failed decodes would also compare equal, so the result has to be checked for a value
        // as well.
        QVERIFY(ThemeFile::decode(bytes(doc)));
    }

    // Checks that the decoder judges types and not meaning: a default that names no theme, unknown
    // motions, empty lists and a negative radius come through as written, so code using a decoded
    // theme must cope with them.
    void valuesLeftToTheDrawingAreAccepted() {
        QJsonValue doc = validDocument();
        const QStringList backdrop{u"themes"_s, u"0"_s, u"backdrop"_s};
        doc = replacedAt(doc, {u"default"_s}, u"nobody"_s);
        doc = replacedAt(doc, backdrop + QStringList{u"motions"_s}, QJsonArray{u"Snow"_s, u"?"_s});
        doc = replacedAt(doc, backdrop + QStringList{u"mesh"_s}, QJsonArray{});
        doc = replacedAt(doc, backdrop + QStringList{u"glows"_s, u"0"_s, u"radius"_s}, -2);
        // A number without a fraction counts as whole. The valid document has 12 stars, so reading
        // 40 shows that the new value arrived.
        doc = replacedAt(doc, backdrop + QStringList{u"stars"_s}, 40.0);
        doc = replacedAt(doc, {u"themes"_s, u"0"_s, u"colors"_s, u"trackColors"_s}, QJsonArray{});
        const auto file = ThemeFile::decode(bytes(doc));
        QVERIFY(file);
        const OstrelTheme& theme = file->themes.at(0);
        QCOMPARE(file->defaultID, u"nobody"_s);
        QCOMPARE(theme.backdrop.motions, (QStringList{u"Snow"_s, u"?"_s}));
        QCOMPARE(theme.backdrop.mesh, QStringList{});
        QCOMPARE(theme.backdrop.glows.at(0).radius, -2.0);
        QCOMPARE(theme.backdrop.stars, 40);
        QCOMPARE(theme.colors.trackColors, QStringList{});
    }

    // The decoder neither merges nor drops a repeated id, and it keeps the order. The names differ
    // so that a swap or a doubled entry would show.
    void themesWithTheSameIdAreBothListed() {
        const OstrelTheme first = distinctTheme(u"twin"_s, u"CLASSIC"_s);
        OstrelTheme second = first;
        second.name = u"SECOND"_s;
        const auto file = ThemeFile::decode(bytes(documentJson(u"twin"_s, {first, second})));
        QVERIFY(file);
        QCOMPARE(file->themes, (QList<OstrelTheme>{first, second}));
    }

    // Spells out the built-in theme as literals, so an accidental change of a value fails here.
    // The shipped document's first theme is compared with the same object, so an intended change
    // touches three places.
    void fallbackThemeValues() {
        const OstrelTheme& f = OstrelTheme::fallback();
        QCOMPARE(f.id, u"default"_s);
        QCOMPARE(f.name, u"DEFAULT"_s);
        QCOMPARE(f.about, u"VIOLET GAS CLOUDS"_s);
        QCOMPARE(f.collection, u"CLASSIC"_s);
        // Position links a field to its expected text below, so both lists must keep the same
        // order; a failure reports the index where they differ.
        const QStringList colours{
            f.colors.caseTop,    f.colors.caseBottom,     f.colors.caseText,     f.colors.panel,
            f.colors.panelEdge,  f.colors.labelText,      f.colors.keyLight,     f.colors.ink,
            f.colors.knobCapTop, f.colors.knobCapBottom,  f.colors.sharedModule, f.colors.lampOn,
            f.colors.namePlate,  f.colors.namePlateBorder};
        QCOMPARE(colours,
                 (QStringList{u"#2E0F50"_s, u"#080623"_s, u"#F8F5FD"_s, u"#191231"_s, u"#0D0919"_s,
                              u"#F8F5FD"_s, u"#F8E5F8"_s, u"#0E0A1B"_s, u"#352E4A"_s, u"#0D0919"_s,
                              u"#120C22"_s, u"#FD6CD4"_s, u"#160F2A"_s, u"#F8F5FD"_s}));
        QCOMPARE(f.colors.trackColors,
                 (QStringList{u"#FD7277"_s, u"#FDCCAC"_s, u"#FFEBA1"_s, u"#6FDA75"_s, u"#01F8E5"_s,
                              u"#6CC9FD"_s, u"#AA9AFC"_s, u"#FF94DD"_s}));
        QCOMPARE(f.palette.accent, u"#FD6CD4"_s);
        QCOMPARE(f.palette.glow, u"#5BF3E3"_s);
        QCOMPARE(f.panelGradient, (QStringList{u"#300E42"_s, u"#0E1135"_s, u"#001528"_s}));
        QCOMPARE(f.backdrop.mesh,
                 (QStringList{u"#3B0F67"_s, u"#120F40"_s, u"#870168"_s, u"#080C30"_s, u"#58056B"_s,
                              u"#2A0D4E"_s, u"#07494C"_s, u"#041239"_s, u"#2C1262"_s}));
        QCOMPARE(f.backdrop.flow, 1.0);
        QCOMPARE(f.backdrop.stars, 40);
        QCOMPARE(f.backdrop.motions, QStringList{u"twinkle"_s});
        QCOMPARE(f.backdrop.glows, QList<OstrelTheme::Glow>{});
        QCOMPARE(f.glowStrength, 0.9);
        // The same address twice means that fallback() hands out one lasting object, so keeping a
        // reference to it is fine.
        QCOMPARE(&OstrelTheme::fallback(), &f);
    }
};

OSTREL_TEST_GUILESS_MAIN(ThemeFileTest)
#include "ThemeFileTest.moc"
