#include "BundleFixture.h"
#include "InstallerPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <installer/Installer.h>
#include <installer/proofs/AppBundle.h>
#include <installer/systemtools/RegistrySnapshot.h>
#include <installer/systemtools/ToolRunner.h>
#include <platform/process/SystemTools.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// QTest keeps the values of a data column by meta type, so the list type has to be declared before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(QList<ItemStatus>)

// Status detection of a whole catalog answers its plugin questions from one listing of the
// registry; every answer must be the one asking about each identifier alone gives.
class RegistrySnapshotTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answersAsAskingOneByOne_data();
    void answersAsAskingOneByOne();
    void onlyTheSystemQuestionIsReplaced();

private:
    // Puts a fake registry tool in the place of the stand-in (for this process and the
    // tools it starts); an empty script leaves the helpers folder without one.
    void useFakeRegistry(const QByteArray& script);
    // An installed, current app "App<n>.app" carrying plugins with these identifiers.
    QString makeApp(int n, const QStringList& pluginIDs);
    // Adds the plugin with this identifier to the stand-in registry: the one an app carries,
    // or else a plugin bundle of its own.
    void registerPlugin(const QString& identifier);
    Installer installer() const;

    // Lives as long as the test object; its data folder is emptied before each test, so no
    // registration carries over.
    QTemporaryDir m_home;
    // Replaced by init(), which deletes the previous test's apps, loose plugins and fake tool
    // along with the old folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void RegistrySnapshotTest::initTestCase() {
    QVERIFY(m_home.isValid());
    // The stand-ins keep their registries in the user's data folder; these runs get their own.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
    QVERIFY2(QFile::exists(SystemTools::program(SystemTools::pluginkit())),
             "the stand-in tools are not built");
}

void RegistrySnapshotTest::init() {
    // Succeeds too when the folder does not exist yet, as before the first test.
    QVERIFY(QDir(m_home.filePath(u"data"_s)).removeRecursively());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void RegistrySnapshotTest::cleanup() {
    // QTest runs this after a failed test as well, so a fake tool cannot answer for the rows that
    // follow.
    qunsetenv("OSTREL_TEST_HELPERS");
}

void RegistrySnapshotTest::useFakeRegistry(const QByteArray& script) {
    const QString folder = m_dir->filePath(u"helpers"_s);
    QVERIFY(QDir().mkpath(folder));
    if (!script.isEmpty()) {
        const QString path = QDir(folder).filePath(u"pluginkit"_s);
        BundleFixture::writeFile(path, "#!/bin/sh\n" + script + "\n");
        // The script is started as a program, so its owner needs the execute bit besides the
        // permissions the file already has.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    // Set for an empty script too: the lookup is then pointed at a folder with no tool in it,
    // which is how the row with the tool that cannot be started is made.
    qputenv("OSTREL_TEST_HELPERS", QFile::encodeName(folder));
}

QString RegistrySnapshotTest::makeApp(int n, const QStringList& pluginIDs) {
    // The number goes into both the identifier and the folder name, so n = 2 gives
    // com.velkaro.app2 in App2.app, where the item named App2 is looked for. Version and build
    // equal those of the test's items, which leaves the plugin answer as the one thing that can
    // change a status.
    BundleFixture::App app{.info = {.identifier = u"com.velkaro.app%1"_s.arg(n),
                                    .version = u"1.0"_s,
                                    .build = u"1"_s}};
    for (qsizetype p = 0; p < pluginIDs.size(); ++p) {
        app.plugins.append({.name = u"Plugin%1"_s.arg(p), .info = {.identifier = pluginIDs[p]}});
    }
    return BundleFixture::makeApp(m_dir->filePath(u"Applications/App%1.app"_s.arg(n)), app);
}

void RegistrySnapshotTest::registerPlugin(const QString& identifier) {
    const QDir applications(m_dir->filePath(u"Applications"_s));
    // With no Applications folder the list is empty and the plugin gets a bundle of its own below.
    for (const QString& app : applications.entryList({u"*.app"_s}, QDir::Dirs)) {
        for (const QString& plugin : AppBundle::plugins(applications.filePath(app))) {
            if (AppBundle::bundleID(plugin) == identifier) {
                ToolRunner::run(SystemTools::pluginkit(), {u"-a"_s, plugin});
                return;
            }
        }
    }
    // Reached for identifiers that no app carries, such as com.velkaro.fx.pro beside an app whose
    // plugin is com.velkaro.fx.
    const QString elsewhere = m_dir->filePath(u"Elsewhere/"_s + identifier + u".appex"_s);
    BundleFixture::writeInfoList(
        elsewhere, BundleFixture::infoListBytes({.identifier = identifier, .version = u"1.0"_s}));
    ToolRunner::run(SystemTools::pluginkit(), {u"-a"_s, elsewhere});
}

Installer RegistrySnapshotTest::installer() const {
    const QString applications = m_dir->filePath(u"Applications"_s);
    // pluginListed stays unset, which is what lets withRegistrySnapshot() attach a listing. The
    // last value says these are not pretend places, for which the plugin check would be skipped.
    return Installer{.places = {applications, m_dir->filePath(u"Packs"_s),
                                m_dir->filePath(u"Support"_s), false}};
}

void RegistrySnapshotTest::answersAsAskingOneByOne_data() {
    QTest::addColumn<QList<QStringList>>("apps");
    // Plugins in the stand-in registry; unused when the registry is a fake.
    QTest::addColumn<QStringList>("registered");
    // A fake registry tool that prints the same whatever it is asked; none for the stand-in.
    QTest::addColumn<QByteArray>("fake");
    // True when the listing fails: the answers are then those of every question failing.
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QList<ItemStatus>>("expected");

    const ItemStatus current = ItemStatus::upToDate(u"1.0"_s);
    // An app with an unlisted plugin counts as not installed even though its bundle is there.
    const ItemStatus missing = ItemStatus::notInstalled();
    // The second app has no plugins and so nothing to ask; it stays current even when the listing
    // fails.
    const QList<QStringList> oneWithOneWithout{{u"com.velkaro.fx"_s}, {}};

    QTest::addRow("a listed plugin")
        << QList<QStringList>{{u"com.velkaro.fx"_s}} << QStringList{u"com.velkaro.fx"_s}
        << QByteArray() << false << QList<ItemStatus>{current};
    QTest::addRow("an unlisted plugin")
        << QList<QStringList>{{u"com.velkaro.fx"_s}} << QStringList() << QByteArray() << false
        << QList<ItemStatus>{missing};
    // Both registered identifiers contain com.velkaro.fx, one at its start and one at its end, so
    // a plain text search would wrongly find it.
    QTest::addRow("only a longer identifier containing it is listed")
        << QList<QStringList>{{u"com.velkaro.fx"_s}}
        << QStringList{u"com.velkaro.fx.pro"_s, u"org.com.velkaro.fx"_s} << QByteArray() << false
        << QList<ItemStatus>{missing};
    // Only p.c2 is left unregistered. It makes the third app missing although p.c1 is listed, and
    // leaves the other apps alone.
    QTest::addRow("several apps with several plugins, some unlisted")
        << QList<QStringList>{{u"p.a1"_s, u"p.a2"_s}, {u"p.b1"_s}, {u"p.c1"_s, u"p.c2"_s}, {}}
        << QStringList{u"p.a1"_s, u"p.a2"_s, u"p.b1"_s, u"p.c1"_s} << QByteArray() << false
        << QList<ItemStatus>{current, current, missing, current};
    // The decoys hold the identifier as a version in brackets, as part of a path followed by a
    // bracket, and alone on a line without a version. None of them is an entry for it.
    QTest::addRow("the identifier only inside other lines' versions and paths")
        << QList<QStringList>{{u"com.velkaro.fx"_s}} << QStringList()
        << QByteArray(R"(printf '    com.other(com.velkaro.fx)\t/x\n'; )"
                      R"(printf '    com.y(1.0)\t/A/com.velkaro.fx(1.0)/FX.appex\n'; )"
                      R"(printf 'com.velkaro.fx\n')")
        << false << QList<ItemStatus>{missing};
    // The mark in front of an entry does not matter for being listed, nor does the listed version:
    // 1.4 stands here, yet the status shows the 1.0 of the app's own bundle.
    QTest::addRow("plugins marked chosen, ignored, superseded, debugging and unmarked")
        << QList<QStringList>{{u"p.a"_s}, {u"p.b"_s}, {u"p.c"_s}, {u"p.d"_s}, {u"p.e"_s}}
        << QStringList()
        << QByteArray(R"(printf '+    p.a(1.4)\t/a\n-    p.b(1.4)\t/b\n=    p.c(1.4)\t/c\n'; )"
                      R"(printf '!    p.d(1.4)\t/d\n     p.e(1.4)\t/e\n')")
        << false << QList<ItemStatus>{current, current, current, current, current};
    // This row and the next try a shared beginning in both directions: a match has to cover the
    // identifier up to its opening bracket.
    QTest::addRow("a chosen plugin whose identifier starts another's")
        << QList<QStringList>{{u"com.velkaro.fx"_s}, {u"com.velkaro.fx.pro"_s}} << QStringList()
        << QByteArray(R"(printf '+    com.velkaro.fx.pro(1.4)\t/a\n')") << false
        << QList<ItemStatus>{missing, current};
    QTest::addRow("a chosen plugin whose identifier is started by another's")
        << QList<QStringList>{{u"com.velkaro.fx"_s}, {u"com.velkaro.fx.pro"_s}} << QStringList()
        << QByteArray(R"(printf '+    com.velkaro.fx(1.4)\t/a\n')") << false
        << QList<ItemStatus>{current, missing};
    // The last line has to be read although a carriage return ends it and no line feed follows.
    QTest::addRow("a listing with a carriage return and no final line break")
        << QList<QStringList>{{u"com.velkaro.fx"_s}} << QStringList()
        << QByteArray(R"(printf '    com.velkaro.fx(1.0)\t/x\r')") << false
        << QList<ItemStatus>{current};
    // Output counts even with exit status 3; compare the row below where the tool exits with 1 and
    // prints nothing, which is a failed listing.
    QTest::addRow("the tool's exit status is not looked at")
        << oneWithOneWithout << QStringList()
        << QByteArray(R"(printf '    com.velkaro.fx(1.0)\t/x\n'; exit 3)") << false
        << QList<ItemStatus>{current, current};
    QTest::addRow("the tool cannot be started")
        << oneWithOneWithout << QStringList() << QByteArray() << true
        << QList<ItemStatus>{missing, current};
    QTest::addRow("the tool fails saying nothing")
        << oneWithOneWithout << QStringList() << QByteArray("exit 1") << true
        << QList<ItemStatus>{missing, current};
    // What was printed before the limit is discarded, so the plugin reads as unlisted. The exec
    // replaces the shell with sleep, so stopping the started process leaves no child behind that
    // holds the output open.
    QTest::addRow("the tool lists the plugin, then hangs past its limit")
        << oneWithOneWithout << QStringList()
        << QByteArray(R"(printf '    com.velkaro.fx(1.0)\t/x\n'; exec sleep 600)") << true
        << QList<ItemStatus>{missing, current};
}

void RegistrySnapshotTest::answersAsAskingOneByOne() {
    QFETCH(QList<QStringList>, apps);
    QFETCH(QStringList, registered);
    QFETCH(QByteArray, fake);
    QFETCH(bool, fails);
    QFETCH(QList<ItemStatus>, expected);

    QList<CatalogItem> items;
    for (qsizetype n = 0; n < apps.size(); ++n) {
        makeApp(int(n), apps[n]);
        CatalogItem item;
        item.id = u"app%1"_s.arg(n);
        item.name = u"App%1"_s.arg(n);
        item.version = u"1.0"_s;
        item.build = 1;
        items.append(item);
    }
    for (const QString& identifier : registered) {
        registerPlugin(identifier);
    }
    // The first condition covers the row that fails with an empty script, where the helpers folder
    // must be set all the same.
    if (fails || !fake.isEmpty()) {
        useFakeRegistry(fake);
    }

    const Installer oneByOne = installer();
    Installer listedOnce = oneByOne.withRegistrySnapshot();
    // Checked before the next statement puts another snapshot there, so it is the one from
    // withRegistrySnapshot() that is seen.
    QVERIFY(listedOnce.registry);
    // The hanging tool is stopped sooner than its shipped limit, to keep the test short.
    listedOnce.registry = std::make_shared<const RegistrySnapshot>(500ms);
    Installer everyQuestionFails = oneByOne;
    // A question that fails counts as not listed, so a constant false stands for a registry that
    // cannot be asked.
    everyQuestionFails.pluginListed = [](const QString&) { return false; };
    // A listing that hangs would hold every single question up to its limit as well.
    const Installer& reference = fails ? everyQuestionFails : oneByOne;

    for (qsizetype n = 0; n < items.size(); ++n) {
        const ItemStatus status = listedOnce.status(items[n]);
        // Agreement alone would miss a mistake shared by both installers, so the written-out
        // status is compared as well.
        QCOMPARE(status, reference.status(items[n]));
        QCOMPARE(status, expected[n]);
    }
}

void RegistrySnapshotTest::onlyTheSystemQuestionIsReplaced() {
    makeApp(0, {u"com.velkaro.fx"_s});
    CatalogItem item;
    item.id = u"app0"_s;
    item.name = u"App0"_s;
    item.version = u"1.0"_s;
    item.build = 1;
    // A registry question of the caller's own is asked, not the system's registry.
    QStringList asked;
    Installer own = installer();
    // Captures the list by reference, so the copy of this function inside kept still adds to the
    // same list.
    own.pluginListed = [&asked](const QString& identifier) {
        asked.append(identifier);
        return true;
    };
    const Installer kept = own.withRegistrySnapshot();
    QVERIFY(!kept.registry);
    // The plugin was never registered, so this status can come only from the caller's function
    // answering true.
    QCOMPARE(kept.status(item), ItemStatus::upToDate(u"1.0"_s));
    QCOMPARE(asked, QStringList{u"com.velkaro.fx"_s});
}

OSTREL_TEST_GUILESS_MAIN(RegistrySnapshotTest)
#include "RegistrySnapshotTest.moc"
