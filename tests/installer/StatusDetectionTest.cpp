/*
 * Checks how an Installer turns bundles on disk, plugin answers and pack records into an
 * ItemStatus. Helpers build catalog items and matching bundles in folders that init() makes anew,
 * and installer() supplies a fixed plugin answer, so the system's registry is not involved. Apps
 * are judged by their bundles; packs need both a folder and an entry in installed.json. Many rows
 * combine two conditions, such as a store receipt and a missing bundle, to pin which of them wins.
 * Tests that care about plugin questions replace the answer with one that notes the identifiers
 * asked about.
 */
#include "BundleFixture.h"
#include "InstallerPrinting.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <installer/Installer.h>

using namespace Qt::StringLiterals;

namespace {

// One bundle of an app as found in the applications folder.
struct FoundBundle {
    // When false, place() still names the part in the catalog item but builds no bundle for it.
    bool present = true;
    QString version{};
    QString build{};
    bool storeReceipt = false;
    // Each one becomes a plugin that uses the text both as its name and as its identifier.
    QStringList pluginIDs{};
};

// The part list is set even when it is empty. An empty list and no list mean different things to
// status(), so tests that want the app found by its name reset it afterwards.
CatalogItem appItem(const QString& version, qint64 build, QList<AppPart> parts) {
    CatalogItem item;
    item.id = u"nebula"_s;
    item.name = u"Nebula"_s;
    item.kind = CatalogItem::Kind::app;
    item.version = version;
    item.build = build;
    item.parts = std::move(parts);
    return item;
}

// The id is the key under which installed.json holds the pack's record. Without a folder the pack
// is looked for under its name, Tape Loops.
CatalogItem packItem(const QString& version, qint64 build, std::optional<QString> folder) {
    CatalogItem item;
    item.id = u"tape-loops"_s;
    item.name = u"Tape Loops"_s;
    item.kind = CatalogItem::Kind::pack;
    item.version = version;
    item.build = build;
    item.folder = std::move(folder);
    return item;
}

} // namespace

Q_DECLARE_METATYPE(FoundBundle)
Q_DECLARE_METATYPE(QList<FoundBundle>)
Q_DECLARE_METATYPE(CatalogItem::Kind)
Q_DECLARE_METATYPE(Installer::Records)
Q_DECLARE_METATYPE(std::optional<QString>)

class StatusDetectionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void oneBundle_data();
    void oneBundle();
    void severalBundles_data();
    void severalBundles();
    void pluginCheck_data();
    void pluginCheck();
    void appWithoutBundles();
    void appStatusMeasuresTheGivenBundle();
    void pathsOutsideTheFolders_data();
    void pathsOutsideTheFolders();
    void packs_data();
    void packs();
    void records_data();
    void records();

private:
    // Builds the bundles as Part0.app, Part1.app, ... and returns the matching parts.
    QList<AppPart> place(const QList<FoundBundle>& bundles);
    // Pretend places, the default here, skip the plugin check; tests about plugins pass false or
    // set checksPluginsAnyway.
    Installer installer(bool pretend = true) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_applications;
    QString m_packs;
    QString m_support;
    // The identifiers in the order they were asked about, added by the functions that tests set as
    // pluginListed and emptied by init().
    QStringList m_asked;
};

void StatusDetectionTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The places lie one level below root, so a path that climbs out with ../ still ends inside
    // the test's own folder, where a bundle can be put to be found.
    m_applications = m_dir->filePath(u"root/Applications"_s);
    m_packs = m_dir->filePath(u"root/Packs"_s);
    m_support = m_dir->filePath(u"root/Support"_s);
    // The support folder is not created here, so a test that writes no records also runs without
    // that folder.
    QVERIFY(QDir().mkpath(m_applications) && QDir().mkpath(m_packs));
    m_asked.clear();
}

Installer StatusDetectionTest::installer(bool pretend) const {
    return Installer{
        .places = {m_applications, m_packs, m_support, pretend},
        .pluginListed = [](const QString&) { return true; },
    };
}

QList<AppPart> StatusDetectionTest::place(const QList<FoundBundle>& bundles) {
    QList<AppPart> parts;
    for (qsizetype i = 0; i < bundles.size(); ++i) {
        const QString name = u"Part%1.app"_s.arg(i);
        // The part is added before the bundle is known to be present, so the returned list has one
        // part per entry, in the same order.
        parts.append({name, u"com.velkaro.part%1"_s.arg(i)});
        const FoundBundle& bundle = bundles[i];
        if (!bundle.present) {
            // Leaves a part that the catalog asks for and the disk does not have.
            continue;
        }
        BundleFixture::App app{.info = {.identifier = parts.last().bundleID,
                                        .version = bundle.version,
                                        .build = bundle.build},
                               .storeReceipt = bundle.storeReceipt};
        for (const QString& id : bundle.pluginIDs) {
            app.plugins.append({.name = id, .info = {.identifier = id}});
        }
        BundleFixture::makeApp(QDir(m_applications).filePath(name), app);
    }
    return parts;
}

void StatusDetectionTest::oneBundle_data() {
    QTest::addColumn<FoundBundle>("bundle");
    QTest::addColumn<QString>("catalogVersion");
    QTest::addColumn<qint64>("catalogBuild");
    QTest::addColumn<ItemStatus>("expected");

    // The installed bundle for the comparisons below; the rows change the catalog's side.
    const FoundBundle v12b10{.version = u"1.2"_s, .build = u"10"_s};
    // With equal versions the build decides: 11 is above 10, so an update is offered although both
    // texts read 1.2.
    QTest::addRow("newer build in the catalog")
        << v12b10 << u"1.2"_s << qint64(11) << ItemStatus::update(u"1.2"_s, u"1.2"_s);
    // 1.3 is above 1.2, so the lower build of 1 against 10 does not count. The trailing .0 has to
    // survive into the status.
    QTest::addRow("newer version text kept as written")
        << v12b10 << u"1.3.0"_s << qint64(1) << ItemStatus::update(u"1.2"_s, u"1.3.0"_s);
    QTest::addRow("same version and build")
        << v12b10 << u"1.2"_s << qint64(10) << ItemStatus::upToDate(u"1.2"_s);
    // Here the version decides the other way: 1.1 is below 1.2, and build 99 cannot make up for
    // it. The status shows the installed version, not the catalog's.
    QTest::addRow("older catalog version, higher build")
        << v12b10 << u"1.1"_s << qint64(99) << ItemStatus::upToDate(u"1.2"_s);
    // The catalog's 2.0 is newer, but a bundle with a store receipt is reported as coming from the
    // store and gets no update.
    QTest::addRow("store receipt") << FoundBundle{.version = u"1.0"_s, .storeReceipt = true}
                                   << u"2.0"_s << qint64(1) << ItemStatus::fromAppStore(u"1.0"_s);
    // A bundle that is there but gives no short version cannot be measured and counts as not
    // installed.
    QTest::addRow("no short version")
        << FoundBundle{.build = u"3"_s} << u"1.0"_s << qint64(1) << ItemStatus::notInstalled();
    QTest::addRow("no bundle") << FoundBundle{.present = false} << u"1.0"_s << qint64(1)
                               << ItemStatus::notInstalled();
}

void StatusDetectionTest::oneBundle() {
    QFETCH(FoundBundle, bundle);
    QFETCH(QString, catalogVersion);
    QFETCH(qint64, catalogBuild);
    QFETCH(ItemStatus, expected);

    // A short version set to empty text is still a version; leave it out instead.
    BundleFixture::App app{.info = {.identifier = u"com.velkaro.other"_s, .build = bundle.build},
                           .storeReceipt = bundle.storeReceipt};
    if (!bundle.version.isEmpty()) {
        app.info.version = bundle.version;
    }
    if (bundle.present) {
        // The identifier differs from the catalog's: the bundle is measured all the same.
        BundleFixture::makeApp(QDir(m_applications).filePath(u"Nebula.app"_s), app);
    }
    CatalogItem item = appItem(catalogVersion, catalogBuild, {});
    // With no part list the name leads to Nebula.app. An empty list would instead read as up to
    // date without a look at the bundle.
    item.parts.reset();
    item.bundleID = u"com.velkaro.nebula"_s;
    QCOMPARE(installer().status(item), expected);
}

void StatusDetectionTest::severalBundles_data() {
    QTest::addColumn<QList<FoundBundle>>("bundles");
    QTest::addColumn<ItemStatus>("expected");

    // The catalog offers 2.0 with build 5: this bundle equals it, the next one is below it by
    // version, and the third is above it.
    const FoundBundle current{.version = u"2.0"_s, .build = u"5"_s};
    const FoundBundle older{.version = u"1.9"_s, .build = u"5"_s};
    const FoundBundle newer{.version = u"2.1"_s};
    const FoundBundle store{.version = u"1.5"_s, .storeReceipt = true};
    const FoundBundle missing{.present = false};

    // Taken together the rows fix a precedence: a missing bundle first, then a store receipt, then
    // an update, and up to date when none of these applies.
    QTest::addRow("second missing") << QList{current, missing} << ItemStatus::notInstalled();
    // The receipt is on the second bundle and still beats the update due for the first, so the
    // answer cannot be given at the first outdated part.
    QTest::addRow("store beats an update")
        << QList{older, store} << ItemStatus::fromAppStore(u"1.5"_s);
    // The receipt comes first in the list, yet the missing second bundle decides.
    QTest::addRow("missing beats the store") << QList{store, missing} << ItemStatus::notInstalled();
    QTest::addRow("second older") << QList{current, older}
                                  << ItemStatus::update(u"1.9"_s, u"2.0"_s);
    // List order picks the version shown: 1.9 is reported although the second bundle, at 1.0, is
    // further behind.
    QTest::addRow("first update wins")
        << QList{older, FoundBundle{.version = u"1.0"_s}} << ItemStatus::update(u"1.9"_s, u"2.0"_s);
    // The text is that of the first installed bundle, 2.1, not the 2.0 that the catalog and the
    // second bundle give.
    QTest::addRow("all current: the first one's text")
        << QList{newer, current} << ItemStatus::upToDate(u"2.1"_s);
}

void StatusDetectionTest::severalBundles() {
    QFETCH(QList<FoundBundle>, bundles);
    QFETCH(ItemStatus, expected);
    QCOMPARE(installer().status(appItem(u"2.0"_s, 5, place(bundles))), expected);
}

void StatusDetectionTest::pluginCheck_data() {
    QTest::addColumn<QString>("firstVersion");
    QTest::addColumn<bool>("storeReceipt");
    QTest::addColumn<bool>("pretend");
    QTest::addColumn<bool>("checksAnyway");
    // Identifiers the registry denies; it confirms all others.
    QTest::addColumn<QStringList>("unlisted");
    QTest::addColumn<ItemStatus>("expected");
    // Compared with its order, so a question too many, one too few or one out of turn fails the
    // row.
    QTest::addColumn<QStringList>("asked");

    const QStringList all{u"p.one"_s, u"p.two"_s, u"p.three"_s};
    const ItemStatus current = ItemStatus::upToDate(u"2.0"_s);
    QTest::addRow("all listed") << u"2.0"_s << false << false << false << QStringList() << current
                                << all;
    // p.three is unlisted as well but does not appear among the questions, because the asking
    // stops at p.two.
    QTest::addRow("first unlisted ends the asking")
        << u"2.0"_s << false << false << false << QStringList{u"p.two"_s, u"p.three"_s}
        << ItemStatus::notInstalled() << QStringList{u"p.one"_s, u"p.two"_s};
    QTest::addRow("last unlisted")
        << u"2.0"_s << false << false << false << QStringList{u"p.three"_s}
        << ItemStatus::notInstalled() << all;
    // All the plugins are unlisted, and the item is still current since nothing is asked.
    QTest::addRow("pretend places skip the check")
        << u"2.0"_s << false << true << false << all << current << QStringList();
    // checksPluginsAnyway brings the check back for pretend places.
    QTest::addRow("pretend places asked anyway")
        << u"2.0"_s << false << true << true << QStringList{u"p.one"_s}
        << ItemStatus::notInstalled() << QStringList{u"p.one"_s};
    // An unlisted plugin makes the whole item read as not installed, so no update is offered for
    // it.
    QTest::addRow("unlisted beats an update")
        << u"1.0"_s << false << false << false << QStringList{u"p.one"_s}
        << ItemStatus::notInstalled() << QStringList{u"p.one"_s};
    // An update is reported only after all the plugins have been asked about, including those of
    // bundles that are current.
    QTest::addRow("update with all listed") << u"1.0"_s << false << false << false << QStringList()
                                            << ItemStatus::update(u"1.0"_s, u"2.0"_s) << all;
    // The receipt settles the status before the registry is reached, so even unlisted plugins
    // bring no question.
    QTest::addRow("the store is decided before asking")
        << u"1.0"_s << true << false << false << all << ItemStatus::fromAppStore(u"1.0"_s)
        << QStringList();
}

void StatusDetectionTest::pluginCheck() {
    QFETCH(QString, firstVersion);
    QFETCH(bool, storeReceipt);
    QFETCH(bool, pretend);
    QFETCH(bool, checksAnyway);
    QFETCH(QStringList, unlisted);
    QFETCH(ItemStatus, expected);
    QFETCH(QStringList, asked);

    // One plugin per bundle keeps the asking order independent of the file system's.
    QList<AppPart> parts =
        place({{.version = firstVersion, .storeReceipt = storeReceipt, .pluginIDs = {u"p.one"_s}},
               {.version = u"2.0"_s, .pluginIDs = {u"p.two"_s}},
               {.version = u"2.0"_s},
               {.version = u"2.0"_s, .pluginIDs = {u"p.three"_s}}});
    // A plugin without an identifier is never asked about.
    BundleFixture::addPlugin(QDir(m_applications).filePath(parts[2].path),
                             {.name = u"Nameless"_s, .info = {.version = u"1.0"_s}});

    Installer subject = installer(pretend);
    subject.checksPluginsAnyway = checksAnyway;
    // Replaces the constant answer from installer(). The list of unlisted identifiers is copied
    // into the function, while the questions go to the member through this.
    subject.pluginListed = [this, unlisted](const QString& id) {
        m_asked.append(id);
        return !unlisted.contains(id);
    };
    // The catalog's build is 0 and the bundles carry none, so the versions decide: 2.0 is current
    // and a first version of 1.0 gives an update.
    QCOMPARE(subject.status(appItem(u"2.0"_s, 0, parts)), expected);
    QCOMPARE(m_asked, asked);
}

void StatusDetectionTest::appWithoutBundles() {
    // Not pretend, so the absence of questions comes from the empty part list and not from a
    // skipped check.
    Installer subject = installer(false);
    subject.pluginListed = [this](const QString& id) {
        m_asked.append(id);
        return false;
    };
    // With no bundles asked for, none can be missing or old, so the item is up to date and shows
    // the catalog's own version.
    QCOMPARE(subject.status(appItem(u"4.2"_s, 9, {})), ItemStatus::upToDate(u"4.2"_s));
    QCOMPARE(m_asked, QStringList());
}

void StatusDetectionTest::appStatusMeasuresTheGivenBundle() {
    // Lies outside the applications folder, where status() would look.
    const QString elsewhere = m_dir->filePath(u"Running/Ostrel.app"_s);
    BundleFixture::makeApp(elsewhere,
                           {.info = {.version = u"1.0"_s, .build = u"3"_s},
                            .plugins = {{.name = u"X"_s, .info = {.identifier = u"x"_s}}}});
    Installer subject = installer(false);
    // Had appStatus() asked about the plugin, this answer would make the item read as not
    // installed.
    subject.pluginListed = [](const QString&) { return false; };
    // Its parts are not consulted, nor are its plugins.
    const CatalogItem item = appItem(u"1.0"_s, 3, {});
    QCOMPARE(subject.appStatus(item, elsewhere), ItemStatus::upToDate(u"1.0"_s));
    // Build 4 is above the bundle's 3, so this is an update from 1.0 to 1.0.
    QCOMPARE(subject.appStatus(appItem(u"1.0"_s, 4, {}), elsewhere),
             ItemStatus::update(u"1.0"_s, u"1.0"_s));
    QCOMPARE(subject.appStatus(item, m_dir->filePath(u"Nothing.app"_s)),
             ItemStatus::notInstalled());
}

void StatusDetectionTest::pathsOutsideTheFolders_data() {
    QTest::addColumn<CatalogItem::Kind>("kind");
    QTest::addColumn<QStringList>("partPaths");
    QTest::addColumn<std::optional<QString>>("appName");
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<QString>("name");

    // Everything below is present at the place the unsafe text points to, so only the
    // refusal keeps each one from reading as installed. @ROOT@ is the test's folder.
    const auto app = CatalogItem::Kind::app;
    const auto pack = CatalogItem::Kind::pack;
    const std::optional<QString> none;
    // From Applications this leads to root/Outside.app, a bundle that would otherwise pass as
    // current.
    QTest::addRow("part climbing out")
        << app << QStringList{u"../Outside.app"_s} << none << none << u"Nebula"_s;
    // The first part is present and current, so the absolute second part has to be what turns the
    // whole item down.
    QTest::addRow("part absolute") << app << QStringList{u"Inside.app"_s, u"@ROOT@/Outside.app"_s}
                                   << none << none << u"Nebula"_s;
    // Inside.app exists, so the path really resolves: out of the bundle, out of Applications and
    // on to root/Outside.app.
    QTest::addRow("part climbing through a folder")
        << app << QStringList{u"Inside.app/../../Outside.app"_s} << none << none << u"Nebula"_s;
    QTest::addRow("app name climbing out")
        << app << QStringList() << std::optional(u"../Outside.app"_s) << none << u"Nebula"_s;
    QTest::addRow("app name absolute")
        << app << QStringList() << std::optional(u"@ROOT@/Outside.app"_s) << none << u"Nebula"_s;
    QTest::addRow("pack folder climbing out")
        << pack << QStringList() << none << std::optional(u"../Outside"_s) << u"Tape Loops"_s;
    QTest::addRow("pack folder absolute")
        << pack << QStringList() << none << std::optional(u"@ROOT@/Outside"_s) << u"Tape Loops"_s;
    // This folder stays inside Packs and exists, but a pack's folder has to be a single name, so
    // the slash alone is enough to refuse it.
    QTest::addRow("pack folder with a slash")
        << pack << QStringList() << none << std::optional(u"Inner/Deep"_s) << u"Tape Loops"_s;
    // With no folder given the name is used in its place and has to meet the same rule; Packs/..
    // is the root folder, which exists.
    QTest::addRow("pack name climbing out") << pack << QStringList() << none << none << u".."_s;
}

void StatusDetectionTest::pathsOutsideTheFolders() {
    QFETCH(CatalogItem::Kind, kind);
    QFETCH(QStringList, partPaths);
    QFETCH(std::optional<QString>, appName);
    QFETCH(std::optional<QString>, folder);
    QFETCH(QString, name);

    const QString root = m_dir->filePath(u"root"_s);
    // QTest builds the rows before init() makes the folder, so the marker is replaced here. The
    // path is taken by value because replace() changes it in place.
    const auto resolve = [&](QString path) { return path.replace(u"@ROOT@"_s, root); };
    CatalogItem item =
        kind == CatalogItem::Kind::pack ? packItem(u"1.0"_s, 1, folder) : appItem(u"1.0"_s, 1, {});
    item.name = name;
    if (kind == CatalogItem::Kind::app) {
        // Rows with an app name need an item without a part list; rows with part paths get a new
        // list just below.
        item.parts.reset();
        if (!partPaths.isEmpty()) {
            item.parts.emplace();
            for (const QString& path : partPaths) {
                item.parts->append({resolve(path), QString()});
            }
        }
        if (appName) {
            item.appName = resolve(*appName);
        }
    } else if (folder) {
        item.folder = resolve(*folder);
    }
    const BundleFixture::App bundle{.info = {.version = u"1.0"_s, .build = u"1"_s}};
    BundleFixture::makeApp(root + u"/Outside.app"_s, bundle);
    BundleFixture::makeApp(m_applications + u"/Inside.app"_s, bundle);
    QVERIFY(QDir().mkpath(root + u"/Outside"_s) && QDir().mkpath(m_packs + u"/Inner/Deep"_s));
    // This record matches the pack item's version and build, so a pack row can be refused for its
    // folder and for nothing else.
    BundleFixture::writeFile(m_support + u"/installed.json"_s,
                             R"({"tape-loops":{"version":"1.0","build":1}})");

    QCOMPARE(installer().status(item), ItemStatus::notInstalled());
}

void StatusDetectionTest::packs_data() {
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<std::optional<QString>>("folder");
    // The folder actually made in Packs; empty means that none is made.
    QTest::addColumn<QString>("presentFolder");
    QTest::addColumn<ItemStatus>("expected");

    // Equals the catalog item that packs() builds, version 1.5 with build 3.
    const QByteArray v15b3 = R"({"tape-loops":{"version":"1.5","build":3}})";
    const std::optional<QString> alpha = u"Alpha Tones"_s;
    QTest::addRow("same version and build")
        << v15b3 << alpha << u"Alpha Tones"_s << ItemStatus::upToDate(u"1.5"_s);
    // Build 2 is below the catalog's 3 with the same version, which makes it an update from 1.5 to
    // 1.5.
    QTest::addRow("older record") << QByteArray(R"({"tape-loops":{"version":"1.5","build":2}})")
                                  << alpha << u"Alpha Tones"_s
                                  << ItemStatus::update(u"1.5"_s, u"1.5"_s);
    // 1.6.0 is above 1.5, so build 0 does not matter. The other record's empty version is still
    // text and does not spoil the file.
    QTest::addRow("newer record, text kept")
        << QByteArray(
               R"({"tape-loops":{"version":"1.6.0","build":0},"x":{"version":"","build":1}})")
        << alpha << u"Alpha Tones"_s << ItemStatus::upToDate(u"1.6.0"_s);
    // A record without its folder is not enough, and the next row shows that a folder without its
    // record is not enough either.
    QTest::addRow("folder deleted") << v15b3 << alpha << QString() << ItemStatus::notInstalled();
    QTest::addRow("folder without a record")
        << QByteArray(R"({"other":{"version":"1.5","build":3}})") << alpha << u"Alpha Tones"_s
        << ItemStatus::notInstalled();
    QTest::addRow("no folder: looked for under the name")
        << v15b3 << std::optional<QString>() << u"Tape Loops"_s << ItemStatus::upToDate(u"1.5"_s);
    // The record matches, but a folder of some other name does not stand in for Tape Loops.
    QTest::addRow("no folder: the name's folder missing")
        << v15b3 << std::optional<QString>() << u"Alpha Tones"_s << ItemStatus::notInstalled();
    QTest::addRow("no records file")
        << QByteArray() << alpha << u"Alpha Tones"_s << ItemStatus::notInstalled();
    // The last closing brace is left out, so the text cannot be parsed.
    QTest::addRow("records not JSON") << QByteArray(R"({"tape-loops":{"version":"1.5","build":3})")
                                      << alpha << u"Alpha Tones"_s << ItemStatus::notInstalled();
    // One incomplete record voids the whole file, so even the complete entry for tape-loops is not
    // used.
    QTest::addRow("another record lacks build")
        << QByteArray(R"({"tape-loops":{"version":"1.5","build":3},"x":{"version":"1.0"}})")
        << alpha << u"Alpha Tones"_s << ItemStatus::notInstalled();
}

void StatusDetectionTest::packs() {
    QFETCH(QByteArray, records);
    QFETCH(std::optional<QString>, folder);
    QFETCH(QString, presentFolder);
    QFETCH(ItemStatus, expected);

    // Empty bytes mean that no records file is written at all, which differs from an empty file;
    // records_data() covers that one.
    if (!records.isEmpty()) {
        BundleFixture::writeFile(m_support + u"/installed.json"_s, records);
    }
    if (!presentFolder.isEmpty()) {
        QVERIFY(QDir(m_packs).mkpath(presentFolder));
    }
    QCOMPARE(installer().status(packItem(u"1.5"_s, 3, folder)), expected);
}

void StatusDetectionTest::records_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Installer::Records>("expected");

    // A version is free text and a build may be negative; both come back unchanged.
    const Installer::Records two{{u"a"_s, {u"1.0"_s, 7}}, {u"b"_s, {u"2.0 beta"_s, -2}}};
    QTest::addRow("two records, extra keys ignored")
        << QByteArray(
               R"({"a":{"build":7,"version":"1.0","note":true},"b":{"version":"2.0 beta","build":-2}})")
        << two;
    QTest::addRow("spaced out") << QByteArray(
                                       "{ \"a\" : { \"version\" : \"1.0\", \"build\" : 7 } }\n")
                                << Installer::Records{{u"a"_s, {u"1.0"_s, 7}}};
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. Read as a
    // double it would come back as 9007199254740992.
    QTest::addRow("a build beyond double precision")
        << QByteArray(R"({"a":{"version":"1","build":9007199254740993}})")
        << Installer::Records{{u"a"_s, {u"1"_s, 9007199254740993}}};
    // From here on the result is an empty set of records; apart from this row, the files are ones
    // that cannot be used.
    QTest::addRow("empty object") << QByteArray("{}") << Installer::Records();
    QTest::addRow("empty file") << QByteArray("") << Installer::Records();
    QTest::addRow("array at the top")
        << QByteArray(R"([{"version":"1","build":1}])") << Installer::Records();
    // Values are not converted: text is refused as a build, and further down a number is refused
    // as a version.
    QTest::addRow("build as text")
        << QByteArray(R"({"a":{"version":"1","build":"1"}})") << Installer::Records();
    QTest::addRow("build with a fraction")
        << QByteArray(R"({"a":{"version":"1","build":1.5}})") << Installer::Records();
    // A valid JSON number, but far above the largest 64-bit integer, about 9.2e18.
    QTest::addRow("build out of range")
        << QByteArray(R"({"a":{"version":"1","build":1e30}})") << Installer::Records();
    QTest::addRow("version as a number")
        << QByteArray(R"({"a":{"version":1,"build":1}})") << Installer::Records();
    QTest::addRow("record not an object") << QByteArray(R"({"a":"1.0"})") << Installer::Records();
    // The object itself is complete and valid; what follows it makes the whole file unusable.
    QTest::addRow("trailing garbage")
        << QByteArray(R"({"a":{"version":"1","build":1}} x)") << Installer::Records();
}

void StatusDetectionTest::records() {
    QFETCH(QByteArray, file);
    QFETCH(Installer::Records, expected);
    // Written for every row, also when the bytes are empty, so records() finds a file each time.
    BundleFixture::writeFile(m_support + u"/installed.json"_s, file);
    QCOMPARE(installer().records(), expected);
}

OSTREL_TEST_GUILESS_MAIN(StatusDetectionTest)
#include "StatusDetectionTest.moc"
