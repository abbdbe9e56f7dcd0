/*
 * Runs the build's own pluginkit and lsregister programs as child processes and checks their exit
 * codes, their output and what they remember. Each run is a new process, so state passes from one
 * to the next only through registry files on disk. The environment is pointed at a temporary home
 * before the first run, and its data folder is emptied before each test and each data row. Results
 * are then read in up to three ways: the tool's own listing, the registry file, and the lookup the
 * installer code uses.
 */
#include "BundleFixture.h"
#include "HostileLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <installer/systemtools/ChildProcess.h>
#include <installer/systemtools/PluginRegistry.h>
#include <ostrel/BuildSettings.h>
#include <thread>
#include <tools/standins/RegistryFile.h>
#include <vector>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HostileLists::Kind)

class StandInsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pluginRegistry();
    void corruptOrMissingRegistryStartsEmpty_data();
    void corruptOrMissingRegistryStartsEmpty();
    void runsAtOnceLoseNothing();
    void pluginRegistryWithstandsHostileLists_data();
    void pluginRegistryWithstandsHostileLists();
    void applicationDatabase();
    void wrongArguments_data();
    void wrongArguments();

private:
    // The tool is looked up in the build's helper folder and not on the PATH, so a system program
    // of the same name is not run by mistake.
    static ChildProcess::Result run(const QString& tool, const QStringList& arguments) {
        return ChildProcess::run(
            QDir(QString::fromUtf8(BuildSettings::buildHelpersFolder)).filePath(tool), arguments);
    }
    QString plugin(const QString& name, const std::optional<QString>& identifier);

    // The environment points into this folder, so it has to last as long as the test object; m_dir
    // is replaced before each test instead.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void StandInsTest::initTestCase() {
    QVERIFY(m_home.isValid());
    // Child processes inherit these variables, and registry files opened in this process resolve
    // against the same ones, so both sides see one registry.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
}

void StandInsTest::init() {
    // Removing a folder that doesn't exist also succeeds, so this holds before the first test,
    // when nothing has been written yet.
    QVERIFY(QDir(m_home.filePath(u"data"_s)).removeRecursively());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString StandInsTest::plugin(const QString& name, const std::optional<QString>& identifier) {
    // Only the bundle's information list is written, as the tests need no executable. The fixed
    // version 2.5 is what listings show in parentheses.
    const QString path = m_dir->filePath(u"Host.app/Contents/PlugIns/"_s + name + u".appex"_s);
    BundleFixture::writeInfoList(
        path, BundleFixture::infoListBytes({.identifier = identifier, .version = u"2.5"_s}));
    return path;
}

void StandInsTest::pluginRegistry() {
    const QString au = plugin(u"AU"_s, u"com.velkaro.au"_s);
    const QString fx = plugin(u"FX"_s, u"com.velkaro.fx"_s);
    QCOMPARE(run(u"pluginkit"_s, {u"-a"_s, au}).exitCode, 0);
    QCOMPARE(run(u"pluginkit"_s, {u"-a"_s, fx}).exitCode, 0);
    // Adding the same bundle again does not list it twice. With no election, the first
    // column (the election mark) is a space.
    QCOMPARE(run(u"pluginkit"_s, {u"-a"_s, au}).exitCode, 0);

    const ChildProcess::Result listing =
        run(u"pluginkit"_s, {u"-m"_s, u"-i"_s, u"com.velkaro.au"_s});
    QCOMPARE(listing.exitCode, 0);
    // The whole output is compared, so a second line for the bundle added twice would fail here.
    QCOMPARE(listing.output, "     com.velkaro.au(2.5)\t" + QFile::encodeName(au) + "\n");
    // The identifier has to match in full: "com.velkaro" begins both registered ones and still
    // finds nothing.
    QCOMPARE(run(u"pluginkit"_s, {u"-m"_s, u"-i"_s, u"com.velkaro"_s}).output, QByteArray());

    // A bundle without an identifier is refused and nothing is recorded for it.
    const ChildProcess::Result nameless =
        run(u"pluginkit"_s, {u"-a"_s, plugin(u"Nameless"_s, std::nullopt)});
    QVERIFY(nameless.exitCode != 0);
    // The two lines are the AU and FX bundles; neither the repeated add nor the refused one has
    // left a line.
    QCOMPARE(run(u"pluginkit"_s, {u"-m"_s}).output.count('\n'), 2);

    // The bundle is deleted without telling the tool, and its entry must drop out of the listing
    // all the same.
    QVERIFY(QDir(fx).removeRecursively());
    QCOMPARE(run(u"pluginkit"_s, {u"-m"_s, u"-i"_s, u"com.velkaro.fx"_s}).output, QByteArray());
}

void StandInsTest::corruptOrMissingRegistryStartsEmpty_data() {
    QTest::addColumn<QByteArray>("content");
    // The literal macro takes the length from the array, so the leading zero byte is kept. A
    // conversion from a plain C string would stop there and repeat the "empty" row.
    QTest::addRow("garbage") << QByteArrayLiteral("\x00\xff{[not json");
    QTest::addRow("an object, not a list") << QByteArray(R"({"identifier":"x","path":"/"})");
    // This parses as a proper list, so it has to be rejected entry by entry and not as a whole.
    QTest::addRow("entries of the wrong kind") << QByteArray(R"([1,"two",null])");
    QTest::addRow("empty") << QByteArray();
}

void StandInsTest::corruptOrMissingRegistryStartsEmpty() {
    QFETCH(QByteArray, content);
    const RegistryFile registry(u"pluginkit"_s);
    BundleFixture::writeFile(registry.path(), content);
    QCOMPARE(run(u"pluginkit"_s, {u"-m"_s}).output, QByteArray());

    const QString au = plugin(u"AU"_s, u"com.velkaro.au"_s);
    QCOMPARE(run(u"pluginkit"_s, {u"-a"_s, au}).exitCode, 0);
    // Exactly one entry means that the add worked on top of the bad content and kept nothing of
    // it.
    QCOMPARE(registry.entries().size(), 1);
    QVERIFY(PluginRegistry::lists(u"com.velkaro.au"_s));
}

void StandInsTest::runsAtOnceLoseNothing() {
    constexpr int count = 12;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // The bundles are all made before the first thread starts, so the threads do nothing but
        // run the tool.
        paths.append(plugin(u"P%1"_s.arg(i), u"com.velkaro.p%1"_s.arg(i)));
    }
    std::vector<std::thread> runs;
    for (const QString& path : paths) {
        // The path is captured by value, so each thread has its own copy and does not depend on
        // the loop variable.
        runs.emplace_back([path] { run(u"pluginkit"_s, {u"-a"_s, path}); });
    }
    for (std::thread& t : runs) {
        t.join();
    }
    // The runs share one registry file. If two of them read it at the same time and each wrote
    // back its own addition, the later write would drop the earlier entry and fewer than 12 would
    // remain.
    QCOMPARE(RegistryFile(u"pluginkit"_s).entries().size(), count);
    for (int i = 0; i < count; ++i) {
        QVERIFY(PluginRegistry::lists(u"com.velkaro.p%1"_s.arg(i)));
    }
}

void StandInsTest::pluginRegistryWithstandsHostileLists_data() {
    QTest::addColumn<HostileLists::Kind>("kind");
    for (const HostileLists::Row& row : HostileLists::rows()) {
        // The name goes through "%s" because addRow takes a printf format, and a percent sign in a
        // name would otherwise be read as one.
        QTest::addRow("%s", row.name) << row.kind;
    }
}

// Such lists once crashed the registry tool or held it forever; now it answers at once, as
// for a bundle without an identifier.
void StandInsTest::pluginRegistryWithstandsHostileLists() {
    QFETCH(HostileLists::Kind, kind);
    const QString planted = m_dir->filePath(u"Host.app/Contents/PlugIns/Bad.appex"_s);
    HostileLists::plant(planted, kind, u"com.velkaro.bad"_s);
    const ChildProcess::Result added = run(u"pluginkit"_s, {u"-a"_s, planted});
    // A crash is told apart from a refusal: the tool has to end by itself, and then with exactly
    // 1.
    QVERIFY(added.exitedNormally);
    QCOMPARE(added.exitCode, 1);
    QCOMPARE(RegistryFile(u"pluginkit"_s).entries().size(), 0);

    // A registered plugin whose list is swapped afterwards is still listed, its version unread.
    const QString au = plugin(u"AU"_s, u"com.velkaro.au"_s);
    QCOMPARE(run(u"pluginkit"_s, {u"-a"_s, au}).exitCode, 0);
    HostileLists::plant(au, kind, u"com.velkaro.au"_s);
    const ChildProcess::Result listed =
        run(u"pluginkit"_s, {u"-m"_s, u"-i"_s, u"com.velkaro.au"_s});
    QVERIFY(listed.exitedNormally);
    // The bundle said 2.5 when it was added. The "?" shows that the version is read from the
    // bundle at listing time and not kept in the registry.
    QCOMPARE(listed.output, "     com.velkaro.au(?)\t" + QFile::encodeName(au) + "\n");
}

void StandInsTest::applicationDatabase() {
    // Neither bundle is created on disk, as registering takes just the path.
    const QString one = m_dir->filePath(u"One.app"_s);
    const QString two = m_dir->filePath(u"Two.app"_s);
    QCOMPARE(run(u"lsregister"_s, {u"-f"_s, u"-R"_s, u"-trusted"_s, one}).exitCode, 0);
    QCOMPARE(run(u"lsregister"_s, {u"-f"_s, u"-R"_s, u"-trusted"_s, two}).exitCode, 0);
    QCOMPARE(run(u"lsregister"_s, {u"-f"_s, u"-R"_s, u"-trusted"_s, one}).exitCode, 0);
    // The order of adding was one, two, one. The dump gives two, then one, so registering again
    // moves an entry to the end instead of doubling it or leaving it in place.
    QCOMPARE(run(u"lsregister"_s, {u"-dump"_s}).output,
             QFile::encodeName(two) + "\n" + QFile::encodeName(one) + "\n");
    QCOMPARE(run(u"lsregister"_s, {u"-u"_s, two}).exitCode, 0);
    // Removing a path that was never registered counts as success and leaves the other entries
    // alone.
    QCOMPARE(run(u"lsregister"_s, {u"-u"_s, m_dir->filePath(u"Never.app"_s)}).exitCode, 0);
    QCOMPARE(run(u"lsregister"_s, {u"-dump"_s}).output, QFile::encodeName(one) + "\n");
}

void StandInsTest::wrongArguments_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("pluginkit without arguments") << u"pluginkit"_s << QStringList();
    QTest::addRow("pluginkit -a without a path") << u"pluginkit"_s << QStringList{u"-a"_s};
    QTest::addRow("pluginkit unknown flag") << u"pluginkit"_s << QStringList{u"-x"_s, u"y"_s};
    QTest::addRow("lsregister without arguments") << u"lsregister"_s << QStringList();
    QTest::addRow("lsregister unknown flag")
        << u"lsregister"_s << QStringList{u"-z"_s, u"/tmp/A.app"_s};
    QTest::addRow("lsregister flags only") << u"lsregister"_s << QStringList{u"-f"_s, u"-R"_s};
}

void StandInsTest::wrongArguments() {
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const ChildProcess::Result result = run(tool, arguments);
    QVERIFY(result.exitedNormally);
    QVERIFY(result.exitCode != 0);
    // The registry is named after the tool, so the same check covers both programs: a refused call
    // must record nothing.
    QCOMPARE(RegistryFile(tool).entries().size(), 0);
}

OSTREL_TEST_GUILESS_MAIN(StandInsTest)
#include "StandInsTest.moc"
