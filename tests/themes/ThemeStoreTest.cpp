/*
 * Checks how a theme store picks its current theme at start, changes it through use() and keeps
 * the chosen id in settings, and what QML gets to see of a theme. Store tests begin with
 * storeWith(), which joins an in-memory ThemeFile to a fresh INI file that may already hold a
 * saved id. Tests of persistence also ask for that file's path and open it again through another
 * QSettings object. Tables in the _data() methods feed the method of the same name, once per row.
 */
#include "ThemeJson.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <themes/ThemeStore.h>

using namespace Qt::StringLiterals;

// QTest::addColumn() and QFETCH accept only types known to the meta-type system, so both optional
// column types are declared here.
Q_DECLARE_METATYPE(std::optional<ThemeFile>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

OstrelTheme named(const QString& id, const QString& name, const QString& collection) {
    OstrelTheme theme = distinctTheme(id, collection);
    theme.name = name;
    return theme;
}

} // namespace

class ThemeStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Raised before use, so the first file is settings1.ini and no two calls of storeWith() share
    // one.
    int m_files = 0;

    // A settings file of its own for every store, so no test sees the user's settings.
    QString newSettingsPath() { return m_folder.filePath(u"settings%1.ini"_s.arg(++m_files)); }

    std::unique_ptr<QSettings> settingsAt(const QString& path) {
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }

    // The saved id is written before the settings move into the store, so the store can find it
    // while it is constructed. With no saved value the key is not written at all, which differs
    // from saving an empty id. Tests that reopen the file pass a path to be filled in.
    std::unique_ptr<ThemeStore> storeWith(std::optional<ThemeFile> document,
                                          std::optional<QString> saved = std::nullopt,
                                          QString* path = nullptr) {
        const QString file = newSettingsPath();
        auto settings = settingsAt(file);
        if (saved)
            settings->setValue(u"ostrelTheme"_s, *saved);
        if (path)
            *path = file;
        return std::make_unique<ThemeStore>(std::move(document), std::move(settings));
    }

    // Themes a and c share a collection while b stands between them, so filtering must skip one
    // and keep the order of the rest.
    const OstrelTheme a = named(u"a"_s, u"A"_s, u"CLASSIC"_s);
    const OstrelTheme b = named(u"b"_s, u"B"_s, u"SPACE"_s);
    const OstrelTheme c = named(u"c"_s, u"C"_s, u"CLASSIC"_s);

private slots:
    void withoutADocumentTheFallbackIsUsed() {
        const auto store = storeWith(std::nullopt, u"a"_s);
        QVERIFY(store->themes().isEmpty());
        QCOMPARE(store->startID(), u"default"_s);
        QCOMPARE(store->current(), OstrelTheme::fallback());
        QCOMPARE(store->current().name, u"DEFAULT"_s);
    }

    void choosingTheCurrentTheme_data() {
        QTest::addColumn<std::optional<ThemeFile>>("document");
        QTest::addColumn<std::optional<QString>>("saved");
        QTest::addColumn<QString>("expectedName");
        // The default is the second theme, so a fall to the default (B) cannot be mistaken for a
        // fall to the first theme (A).
        const ThemeFile defaultB{u"b"_s, {a, b}};
        const ThemeFile defaultNobody{u"zzz"_s, {a, b}};
        // With b in front, a result of A can come only from matching the id, and A2 would show
        // that the later twin had won.
        const ThemeFile twins{u"a"_s, {b, a, named(u"a"_s, u"A2"_s, u"CLASSIC"_s)}};
        const std::optional<QString> none;
        QTest::addRow("saved id wins")
            << std::optional(defaultB) << std::optional(u"a"_s) << u"A"_s;
        QTest::addRow("unknown saved id falls to the default")
            << std::optional(defaultB) << std::optional(u"gone"_s) << u"B"_s;
        QTest::addRow("nothing saved takes the default")
            << std::optional(defaultB) << none << u"B"_s;
        // The saved "A" is the upper-case form of an id and also a theme's name; ending at B shows
        // that neither counts as a match.
        QTest::addRow("ids compare exactly")
            << std::optional(defaultB) << std::optional(u"A"_s) << u"B"_s;
        QTest::addRow("default names nothing: first theme")
            << std::optional(defaultNobody) << none << u"A"_s;
        QTest::addRow("neither saved nor default match: first theme")
            << std::optional(defaultNobody) << std::optional(u"gone"_s) << u"A"_s;
        QTest::addRow("empty document: fallback")
            << std::optional(ThemeFile{u"a"_s, {}}) << std::optional(u"a"_s) << u"DEFAULT"_s;
        QTest::addRow("duplicate ids: the earlier wins")
            << std::optional(twins) << std::optional(u"a"_s) << u"A"_s;
        QTest::addRow("duplicate default: the earlier wins")
            << std::optional(twins) << none << u"A"_s;
    }

    void choosingTheCurrentTheme() {
        QFETCH(std::optional<ThemeFile>, document);
        QFETCH(std::optional<QString>, saved);
        QFETCH(QString, expectedName);
        const auto store = storeWith(document, saved);
        QCOMPARE(store->current().name, expectedName);
        // Every row holds a document, so dereferencing is allowed. The start id stays as given
        // even when no theme has it, as with zzz.
        QCOMPARE(store->startID(), document->defaultID);
        QCOMPARE(store->themes(), document->themes);
    }

    void anUnmatchedSavedIdIsKept() {
        QString path;
        const auto store = storeWith(ThemeFile{u"b"_s, {a, b}}, u"gone"_s, &path);
        QCOMPARE(store->current(), b);
        // QSettings objects on one file within a process see each other's changes at once, so the
        // store may stay alive here.
        QCOMPARE(settingsAt(path)->value(u"ostrelTheme"_s), QVariant(u"gone"_s));
    }

    void useNotifiesOnceAndRemembersTheId() {
        QString path;
        const auto store = storeWith(ThemeFile{u"a"_s, {a, b}}, std::nullopt, &path);
        QSignalSpy changed(store.get(), &ThemeStore::currentChanged);

        store->use(b);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->current(), b);
        QCOMPARE(settingsAt(path)->value(u"ostrelTheme"_s), QVariant(u"b"_s));

        store->use(b);
        QCOMPARE(changed.count(), 1);

        // A theme from outside the document is taken as it is.
        const OstrelTheme outsider = named(u"outside"_s, u"OUT"_s, u"NOWHERE"_s);
        store->use(outsider);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(store->current(), outsider);
        QCOMPARE(settingsAt(path)->value(u"ostrelTheme"_s), QVariant(u"outside"_s));
    }

    void theChoiceSurvivesARestart() {
        QString path;
        // The temporary store is destroyed at the end of this statement, which stands for the end
        // of the first run. The document's default is a, so b can reach the second store only
        // through the file.
        storeWith(ThemeFile{u"a"_s, {a, b}}, std::nullopt, &path)->use(b);
        const ThemeStore restarted(ThemeFile{u"a"_s, {a, b}}, settingsAt(path));
        QCOMPARE(restarted.current(), b);
    }

    void themesInACollectionKeepOrderAndCompareExactly_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("CLASSIC") << u"CLASSIC"_s << QStringList{u"a"_s, u"c"_s};
        QTest::addRow("SPACE") << u"SPACE"_s << QStringList{u"b"_s};
        QTest::addRow("lower case finds nothing") << u"classic"_s << QStringList{};
        QTest::addRow("a space finds nothing") << u"CLASSIC "_s << QStringList{};
        QTest::addRow("empty") << QString() << QStringList{};
    }

    void themesInACollectionKeepOrderAndCompareExactly() {
        QFETCH(QString, collection);
        QFETCH(QStringList, ids);
        const auto store = storeWith(ThemeFile{u"a"_s, {a, b, c}});
        QStringList found;
        for (const OstrelTheme& theme : store->themes(collection))
            found.append(theme.id);
        QCOMPARE(found, ids);
        QStringList foundForQml;
        for (const QVariant& theme : store->themesIn(collection))
            foundForQml.append(theme.value<QmlTheme>().id());
        QCOMPARE(foundForQml, ids);
    }

    void useFromQmlTakesAThemeAnIndexOrAnId_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("expectedName");
        QTest::addRow("theme value") << QVariant::fromValue(QmlTheme(c)) << u"C"_s;
        QTest::addRow("index") << QVariant(2) << u"C"_s;
        QTest::addRow("index as a JavaScript number") << QVariant(1.0) << u"B"_s;
        QTest::addRow("id") << QVariant(u"b"_s) << u"B"_s;
        QTest::addRow("unknown id is ignored") << QVariant(u"zzz"_s) << u"A"_s;
        // Three themes have the indexes 0 to 2, so 3 is the first one out of range, and the
        // default A stays current.
        QTest::addRow("index past the end is ignored") << QVariant(3) << u"A"_s;
        QTest::addRow("negative index is ignored") << QVariant(-1) << u"A"_s;
    }

    void useFromQmlTakesAThemeAnIndexOrAnId() {
        QFETCH(QVariant, argument);
        QFETCH(QString, expectedName);
        const auto store = storeWith(ThemeFile{u"a"_s, {a, b, c}});
        store->use(argument);
        QCOMPARE(store->current().name, expectedName);
    }

    void qmlThemeColours() {
        OstrelTheme theme = OstrelTheme::fallback();
        const QmlTheme look(theme);
        QCOMPARE(look.caseTop(), QColor::fromRgb(0x2E, 0x0F, 0x50));
        QCOMPARE(look.accent(), QColor::fromRgb(0xFD, 0x6C, 0xD4));
        QCOMPARE(look.trackColors().at(3).value<QColor>(), QColor::fromRgb(0x6F, 0xDA, 0x75));
        QCOMPARE(look.panelColors().size(), 3);
        QCOMPARE(look.panelColors().at(1).value<QColor>(), QColor::fromRgb(0x0E, 0x11, 0x35));
        QCOMPARE(look.mesh().size(), 9);
        // The expected value fits the weights 0.2126, 0.7152 and 0.0722 applied to the channels
        // 46, 15 and 80: 26.28 / 255 is about 0.1031. The HSL lightness of this colour would be
        // about 0.186.
        QVERIFY(qAbs(look.caseTopLightness() - 0.1031) < 0.0001);

        // A missing gradient and an empty one differ. Without a gradient the list holds one colour
        // twice, so it still has a start and an end; a gradient that is present but empty gives an
        // empty list.
        theme.panelGradient.reset();
        QCOMPARE(QmlTheme(theme).panelColors(), (QVariantList{QColor::fromRgb(0x19, 0x12, 0x31),
                                                              QColor::fromRgb(0x19, 0x12, 0x31)}));
        QVERIFY(!QmlTheme(theme).hasPanelGradient());
        theme.panelGradient = QStringList{};
        QCOMPARE(QmlTheme(theme).panelColors(), QVariantList{});
    }
};

OSTREL_TEST_GUILESS_MAIN(ThemeStoreTest)
#include "ThemeStoreTest.moc"
