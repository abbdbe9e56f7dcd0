/*
 * Holds the theme document built into the program to rules that decoding alone does not enforce.
 * The document is decoded once into m_file, which the other slots only read. Some rules bind each
 * theme, such as known names and colour format, while others ask that the set as a whole covers
 * the collections, the motions and the kinds of look.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <TestEntry.h>
#include <themes/HexColor.h>
#include <themes/ThemeFile.h>
#include <themes/ThemeStore.h>

using namespace Qt::StringLiterals;

// The themes document the program carries: it must decode, start with the built-in theme
// and give the picker and the backdrop something of everything.
class ShippedThemesTest : public QObject {
    Q_OBJECT

    ThemeFile m_file;

    // Gathers the colour texts of one theme for the format check. A colour field added to the
    // theme has to be added here too, or its text goes unchecked.
    static QStringList colourTexts(const OstrelTheme& t) {
        const OstrelTheme::Colors& c = t.colors;
        QStringList texts{c.caseTop,    c.caseBottom,      c.caseText,       c.panel,
                          c.panelEdge,  c.labelText,       c.keyLight,       c.ink,
                          c.knobCapTop, c.knobCapBottom,   c.sharedModule,   c.lampOn,
                          c.namePlate,  c.namePlateBorder, t.palette.accent, t.palette.glow};
        // A theme without a panel gradient adds an empty list here, so its absence is no error.
        texts += c.trackColors + t.panelGradient.value_or(QStringList{}) + t.backdrop.mesh;
        for (const OstrelTheme::Glow& glow : t.backdrop.glows)
            texts.append(glow.color);
        return texts;
    }

private slots:
    void initTestCase() {
        // When a check in initTestCase fails, Qt Test skips the other slots, so they can rely on
        // m_file being filled.
        QFile resource(ThemeStore::resourcePath);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const auto file = ThemeFile::decode(resource.readAll());
        QVERIFY(file);
        m_file = *file;
    }

    void startsWithTheBuiltInTheme() {
        QCOMPARE(m_file.defaultID, u"default"_s);
        // Compares the whole theme, so a value changed in the document must be changed in
        // OstrelTheme::fallback() as well, and the other way round.
        QCOMPARE(m_file.themes.first(), OstrelTheme::fallback());
    }

    void fillsEveryCollectionWithUniqueIds() {
        QVERIFY(m_file.themes.size() >= 15);
        const QStringList collections{u"CLASSIC"_s, u"NATURE"_s, u"ANIMALS"_s, u"RETRO-FUTURE"_s,
                                      u"SPACE"_s};
        QSet<QString> ids;
        QSet<QString> used;
        for (const OstrelTheme& theme : m_file.themes) {
            QVERIFY2(collections.contains(theme.collection), qPrintable(theme.id));
            QVERIFY2(!ids.contains(theme.id), qPrintable(theme.id));
            ids.insert(theme.id);
            used.insert(theme.collection);
        }
        // Only names from the list get into the set, so equal sizes mean that none of the five
        // collections is empty.
        QCOMPARE(used.size(), collections.size());
    }

    void usesEveryMotionAndOnlyKnownOnes() {
        // Names are compared with their case. A new motion has to be added here and used by at
        // least one theme, or the comparison at the end fails.
        const QSet<QString> known{u"motes"_s,     u"snow"_s,   u"fireflies"_s,
                                  u"bubbles"_s,   u"embers"_s, u"twinkle"_s,
                                  u"starWheel"_s, u"rain"_s,   u"glints"_s};
        QSet<QString> used;
        for (const OstrelTheme& theme : m_file.themes) {
            for (const QString& motion : theme.backdrop.motions) {
                QVERIFY2(known.contains(motion), qPrintable(theme.id + u' ' + motion));
                used.insert(motion);
            }
        }
        QCOMPARE(used, known);
    }

    void hasGlowsALightThemeAndAPlainGradient() {
        // Takes a predicate and tells whether at least one shipped theme meets it.
        const auto any = [&](auto test) {
            return std::any_of(m_file.themes.begin(), m_file.themes.end(), test);
        };
        QVERIFY(any([](const OstrelTheme& t) { return !t.backdrop.glows.isEmpty(); }));
        // The built-in theme cannot meet this: its case top #2E0F50 has a lightness of about 0.10,
        // so a lighter theme must be shipped.
        QVERIFY(any([](const OstrelTheme& t) { return lightness(t.colors.caseTop) >= 0.5; }));
        // The built-in theme has a mesh of nine colours, so another theme has to provide a
        // different count.
        QVERIFY(any([](const OstrelTheme& t) { return t.backdrop.mesh.size() != 9; }));
        QVERIFY(any([](const OstrelTheme& t) { return !t.panelGradient; }));
    }

    void everyColourIsAPlainSixDigitText() {
        // Stricter than colorFromHex, which also reads lower case and text without the hash:
        // #ff8000 fails here.
        static const QRegularExpression sixDigits(u"^#[0-9A-F]{6}$"_s);
        for (const OstrelTheme& theme : m_file.themes) {
            // The decoder accepts an empty list of track colours, so the minimum of four is kept
            // only here.
            QVERIFY2(theme.colors.trackColors.size() >= 4, qPrintable(theme.id));
            for (const QString& text : colourTexts(theme))
                QVERIFY2(sixDigits.match(text).hasMatch(), qPrintable(theme.id + u' ' + text));
        }
    }
};

OSTREL_TEST_GUILESS_MAIN(ShippedThemesTest)
#include "ShippedThemesTest.moc"
