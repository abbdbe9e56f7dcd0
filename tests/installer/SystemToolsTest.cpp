#include "BundleFixture.h"
#include "InstallerPrinting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>
#include <TestEntry.h>
#include <csignal>
#include <installer/Installer.h>
#include <installer/proofs/AppBundle.h>
#include <installer/systemtools/ChildProcess.h>
#include <installer/systemtools/PluginRegistry.h>
#include <installer/systemtools/RegistryListing.h>
#include <installer/systemtools/ToolRunner.h>
#include <optional>
#include <platform/process/SystemTools.h>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The process whose id a fake tool wrote beside itself ("$0.pid"), if it wrote one.
std::optional<pid_t> leftBehind(const QString& tool) {
    QFile file(tool + u".pid"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool ok = false;
    const int pid = file.readAll().trimmed().toInt(&ok);
    return ok && pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

// Gone, or dead and waiting for whoever adopted it to reap it.
bool ended(pid_t pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X";
}

} // namespace

class SystemToolsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void runner_data();
    void runner();
    void runnerReturnsLargeOutputWhole();
    void runnerFromManyThreads();
    void childStartsWithCleanSignals();
    void aToolPastItsLimitIsStopped_data();
    void aToolPastItsLimitIsStopped();
    void anAnswerDoesNotWaitForWhatTheToolLeftBehind_data();
    void anAnswerDoesNotWaitForWhatTheToolLeftBehind();
    void registryQuestion();
    void registryAnswerNamesExactly_data();
    void registryAnswerNamesExactly();
    void statusAgainstALongerIdentifier();
    void tellingAboutThreePlugins();
    void tellingAboutAnAppWithoutPlugins();
    void statusAgainstTheRegistry();
    void standInMarksElections_data();
    void standInMarksElections();
    void cleanup();

private:
    // Puts fake tools in the place of the stand-ins for this process and the tools it starts.
    void useFakeHelpers(const QMap<QString, QByteArray>& tools);
    // Writes an executable shell script and returns its path.
    QString fakeTool(const QString& name, const QByteArray& body);
    QString app(const QString& name, const QStringList& pluginNames);
    static QStringList lines(const QString& text) {
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SystemToolsTest::initTestCase() {
    QVERIFY(m_home.isValid());
    // The stand-ins keep their registries in the user's data folder; these runs get their own.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
    QVERIFY2(QFile::exists(SystemTools::program(SystemTools::pluginkit())),
             "the stand-in tools are not built");
}

void SystemToolsTest::cleanup() {
    qunsetenv("OSTREL_TEST_HELPERS");
}

void SystemToolsTest::useFakeHelpers(const QMap<QString, QByteArray>& tools) {
    const QString folder = m_dir->filePath(u"helpers"_s);
    for (auto tool = tools.begin(); tool != tools.end(); ++tool) {
        const QString path = QDir(folder).filePath(tool.key());
        BundleFixture::writeFile(path, "#!/bin/sh\n" + tool.value() + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    qputenv("OSTREL_TEST_HELPERS", QFile::encodeName(folder));
}

void SystemToolsTest::init() {
    QVERIFY(QDir(m_home.filePath(u"data"_s)).removeRecursively());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString SystemToolsTest::fakeTool(const QString& name, const QByteArray& body) {
    const QString path = m_dir->filePath(name);
    BundleFixture::writeFile(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QString SystemToolsTest::app(const QString& name, const QStringList& pluginNames) {
    BundleFixture::App app{.info = {.identifier = u"com.velkaro."_s + name, .version = u"1.0"_s}};
    for (const QString& plugin : pluginNames) {
        app.plugins.append({.name = plugin,
                            .info = {.identifier = u"com.velkaro."_s + plugin,
                                     .version = u"1.0"_s,
                                     .encoding = BundleFixture::Encoding::binary}});
    }
    return BundleFixture::makeApp(m_dir->filePath(name + u".app"_s), app);
}

void SystemToolsTest::runner_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    QTest::addRow("arguments reach the tool untouched, no shell between")
        << QByteArray(R"(for a in "$@"; do printf '[%s]' "$a"; done)")
        << QStringList{u"two words"_s, u"$(touch pwned)"_s, u"*"_s, u"'\";|&"_s, u""_s}
        << u"[two words][$(touch pwned)][*]['\";|&][]"_s;
    QTest::addRow("standard error is not output")
        << QByteArray("echo out; echo err >&2") << QStringList() << u"out\n"_s;
    QTest::addRow("exit status is not looked at")
        << QByteArray("printf partial; exit 3") << QStringList() << u"partial"_s;
    QTest::addRow("killed by a signal")
        << QByteArray("printf before; kill -9 $$") << QStringList() << u"before"_s;
    QTest::addRow("invalid UTF-8 replaced")
        << QByteArray(R"(printf 'a\377b\300\257c')") << QStringList() << u"a\uFFFDb\uFFFD\uFFFDc"_s;
    QTest::addRow("valid UTF-8 kept")
        << QByteArray(R"(printf '\303\251t\303\251')") << QStringList() << u"\u00e9t\u00e9"_s;
}

void SystemToolsTest::runner() {
    QFETCH(QByteArray, script);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);

    const QString tool = fakeTool(u"fake"_s, script);
    const QString result = ToolRunner::run(tool, arguments);
    QCOMPARE(result, output);
    QVERIFY(!QFile::exists(u"pwned"_s) && !QFile::exists(m_dir->filePath(u"pwned"_s)));
}

void SystemToolsTest::runnerReturnsLargeOutputWhole() {
    // 300 numbered blocks of 1000 characters: several times what a pipe holds at once.
    const QString tool = fakeTool(
        u"chatty"_s, "i=0; while [ $i -lt 300 ]; do printf '%01000d' $i; i=$((i+1)); done");
    const QString output = ToolRunner::run(tool, {});
    QCOMPARE(output.size(), 300 * 1000);
    for (int block : {0, 64, 299}) {
        QCOMPARE(output.mid(block * 1000, 1000), u"%1"_s.arg(block, 1000, 10, QLatin1Char('0')));
    }
}

void SystemToolsTest::runnerFromManyThreads() {
    const QString tool = fakeTool(u"echo"_s, "printf '%s' \"$1\"");
    QList<int> numbers(16);
    std::iota(numbers.begin(), numbers.end(), 0);
    const QList<QString> outputs = QtConcurrent::blockingMapped(
        numbers, [&](int n) { return ToolRunner::run(tool, {QString::number(n)}); });
    for (int n : numbers) {
        QCOMPARE(outputs[n], QString::number(n));
    }
    QCOMPARE(ToolRunner::run(m_dir->filePath(u"missing"_s), {u"x"_s}), QString());
    QCOMPARE(ToolRunner::run(m_dir->path(), {}), QString());
    BundleFixture::writeFile(m_dir->filePath(u"plain"_s), "#!/bin/sh\necho no\n");
    QCOMPARE(ToolRunner::run(m_dir->filePath(u"plain"_s), {}), QString());
}

void SystemToolsTest::childStartsWithCleanSignals() {
    // A worker thread that blocks every signal and a program that ignores SIGPIPE must not
    // pass either on: a tool writing into a closed pipe has to end, and one told to stop has to.
    // grep reads its own status: the shell's own mask changes for a moment while it waits for
    // a child, so reading the shell's from a child is a race.
    const QString tool = fakeTool(u"signals"_s, "exec grep -E '^Sig(Blk|Ign)' /proc/self/status");
    const auto previousPipeAction = std::signal(SIGPIPE, SIG_IGN);
    QString report;
    std::thread worker([&] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        report = ToolRunner::run(tool, {});
    });
    worker.join();
    std::signal(SIGPIPE, previousPipeAction);

    bool ok = false;
    const QStringList fields = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0].section(QLatin1Char('\t'), 1).toULongLong(&ok, 16), 0ULL);
    const quint64 ignored = fields[1].section(QLatin1Char('\t'), 1).toULongLong(&ok, 16);
    QVERIFY(ok);
    QCOMPARE(ignored & (1ULL << (SIGPIPE - 1)), 0ULL);
}

void SystemToolsTest::aToolPastItsLimitIsStopped_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("before");
    // "exec" makes the shell itself the sleeper, so the child that is stopped is the one
    // that hangs.
    QTest::addRow("hangs after writing")
        << QByteArray("printf before; exec sleep 600") << QByteArray("before");
    QTest::addRow("closes its output, then hangs")
        << QByteArray("printf before; exec >&-; exec sleep 600") << QByteArray("before");
    QTest::addRow("writes without end")
        << QByteArray("while :; do echo y; done") << QByteArray("y\ny\n");
    // What the tool started holds the output open too, and must end with it.
    QTest::addRow("hangs with a background child holding its output")
        << QByteArray("sleep 600 & echo $! > \"$0.pid\"; printf before; exec sleep 600")
        << QByteArray("before");
}

void SystemToolsTest::aToolPastItsLimitIsStopped() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, before);

    const QString tool = fakeTool(u"stuck"_s, script);
    // Long enough for the shell to start and write on a loaded machine: the rows are about
    // what happens after the limit, and a tool stopped before it wrote would fail them.
    const std::chrono::milliseconds limit = 1500ms;
    const ChildProcess::Result result = ChildProcess::run(tool, {}, limit);
    QVERIFY(result.timedOut);
    QVERIFY(!result.exitedNormally);
    QVERIFY(!result.succeeded());
    QVERIFY2(result.output.startsWith(before), result.output.left(40).constData());
    // Stopped and reaped: no child of this process is left, not even a zombie.
    QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);
    if (const std::optional<pid_t> child = leftBehind(tool)) {
        QTRY_VERIFY_WITH_TIMEOUT(ended(*child), 2000);
    }

    // The tool runner gives what came before the stop, and never fails.
    QVERIFY(ToolRunner::runWithin(tool, {}, limit).toUtf8().startsWith(before));
    if (const std::optional<pid_t> child = leftBehind(tool)) {
        QTRY_VERIFY_WITH_TIMEOUT(ended(*child), 2000);
    }
}

void SystemToolsTest::anAnswerDoesNotWaitForWhatTheToolLeftBehind_data() {
    QTest::addColumn<bool>("limited");
    QTest::addRow("within a time limit") << true;
    QTest::addRow("without a limit") << false;
}

void SystemToolsTest::anAnswerDoesNotWaitForWhatTheToolLeftBehind() {
    QFETCH(bool, limited);
    const auto limit = limited ? std::optional(std::chrono::milliseconds(2000ms)) : std::nullopt;
    // The background sleeper keeps the output open for five minutes after the tool is done.
    const QString tool =
        fakeTool(u"leaves"_s, "sleep 300 & echo $! > \"$0.pid\"; printf answer; exit 3");
    QElapsedTimer clock;
    clock.start();
    const ChildProcess::Result result = ChildProcess::run(tool, {}, limit);
    const qint64 took = clock.elapsed();
    const std::optional<pid_t> sleeper = leftBehind(tool);
    QVERIFY(sleeper);
    // What the tool started is its own business once the tool has answered.
    const bool sleeperRan = !ended(*sleeper);
    ::kill(*sleeper, SIGKILL);

    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QVERIFY(!result.timedOut);
    QVERIFY(result.exitedNormally);
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.output, QByteArray("answer"));
    QVERIFY(sleeperRan);
}

void SystemToolsTest::registryQuestion() {
    const QString nebula = app(u"Nebula"_s, {u"NebulaAU"_s});
    QCOMPARE(PluginRegistry::lists(u"com.velkaro.NebulaAU"_s), false);

    PluginRegistry::addPluginsOf(nebula);
    // The registry prints the identifier inside a longer line, with version and path.
    const QString listing =
        ToolRunner::run(SystemTools::pluginkit(), {u"-m"_s, u"-i"_s, u"com.velkaro.NebulaAU"_s});
    QVERIFY2(listing.trimmed() != u"com.velkaro.NebulaAU"_s, qPrintable(listing));
    QCOMPARE(PluginRegistry::lists(u"com.velkaro.NebulaAU"_s), true);
    QCOMPARE(Installer{}.pluginListed(u"com.velkaro.NebulaAU"_s), true);
    QCOMPARE(PluginRegistry::lists(u"com.velkaro.Nebula"_s), false);
    QCOMPARE(PluginRegistry::lists(QString()), false);

    // A plugin whose bundle is gone is not listed any more.
    QVERIFY(QDir(nebula).removeRecursively());
    QCOMPARE(PluginRegistry::lists(u"com.velkaro.NebulaAU"_s), false);
}

void SystemToolsTest::registryAnswerNamesExactly_data() {
    QTest::addColumn<QString>("listing");
    QTest::addColumn<bool>("listed");
    const QString path = u"\t/Applications/Synth.app/Contents/PlugIns/FX.appex\n"_s;

    QTest::addRow("its own line") << u"    com.velkaro.fx(1.0)"_s + path << true;
    QTest::addRow("the second of two lines")
        << u"    com.velkaro.fxa(1.0)"_s + path + u"    com.velkaro.fx(1.0)"_s + path << true;
    QTest::addRow("without a final line break") << u"    com.velkaro.fx(2.1)\t/x"_s << true;
    QTest::addRow("a longer identifier containing it")
        << u"    com.velkaro.fx.pro(1.0)"_s + path << false;
    QTest::addRow("a longer identifier ending in it")
        << u"    org.com.velkaro.fx(1.0)"_s + path << false;
    QTest::addRow("only in the version") << u"    com.other(com.velkaro.fx)"_s + path << false;
    QTest::addRow("only in the path")
        << u"    com.other(1.0)\t/Applications/com.velkaro.fx(1.0)/FX.appex\n"_s << false;
    QTest::addRow("a bare identifier, no listing") << u"com.velkaro.fx\n"_s << false;
    // The registry's first column holds the user's election for the plugin.
    for (const QChar mark : {u'+', u'-', u'=', u'!', u' '}) {
        QTest::addRow("marked '%c'", char(mark.unicode()))
            << QString(mark) + u"    com.velkaro.fx(1.4)"_s + path << true;
        QTest::addRow("marked '%c', on a longer identifier starting with it", char(mark.unicode()))
            << QString(mark) + u"    com.velkaro.fx.pro(1.4)"_s + path << false;
        QTest::addRow("marked '%c', on an identifier it starts", char(mark.unicode()))
            << QString(mark) + u"    com.velkaro.f(1.4)"_s + path << false;
    }
    QTest::addRow("a chosen longer identifier above an ignored one")
        << u"+    com.velkaro.fx.pro(1.4)"_s + path + u"-    com.velkaro.fx(1.4)"_s + path << true;
    QTest::addRow("the mark kept on the identifier") << u"+com.velkaro.fx(1.4)"_s + path << true;
    QTest::addRow("a mark that is no election") << u"*    com.velkaro.fx(1.4)"_s + path << false;
    QTest::addRow("nothing") << QString() << false;
}

void SystemToolsTest::registryAnswerNamesExactly() {
    QFETCH(QString, listing);
    QFETCH(bool, listed);
    QCOMPARE(RegistryListing::names(listing, u"com.velkaro.fx"_s), listed);
    QCOMPARE(RegistryListing::names(listing, QString()), false);
}

void SystemToolsTest::statusAgainstALongerIdentifier() {
    // A registry that lists only a plugin whose identifier contains this one's.
    useFakeHelpers({{u"pluginkit"_s, "printf '    %s.pro(1.0)\\t/x\\n' \"$3\""}});
    const QString nebula = app(u"Nebula"_s, {u"FX"_s});
    CatalogItem item;
    item.id = u"nebula"_s;
    item.name = u"Nebula"_s;
    item.version = u"1.0"_s;
    const Installer installer{.places = {m_dir->path(), m_dir->path(), m_dir->path(), false}};

    QCOMPARE(PluginRegistry::lists(u"com.velkaro.FX"_s), false);
    QCOMPARE(installer.status(item), ItemStatus::notInstalled());

    // The same registry naming the identifier itself lists it.
    useFakeHelpers({{u"pluginkit"_s, "printf '    %s(1.0)\\t/x\\n' \"$3\""}});
    QCOMPARE(PluginRegistry::lists(u"com.velkaro.FX"_s), true);
    QCOMPARE(installer.status(item), ItemStatus::upToDate(u"1.0"_s));
    QVERIFY(QFile::exists(nebula));
}

void SystemToolsTest::tellingAboutThreePlugins() {
    const QString nebula = app(u"Nebula"_s, {u"One"_s, u"Two"_s, u"Three"_s});
    PluginRegistry::addPluginsOf(nebula);

    QCOMPARE(lines(ToolRunner::run(SystemTools::lsregister(), {u"-dump"_s})), QStringList{nebula});
    // The registry keeps the order plugins were added in, which must be plugins(in:)'s order.
    const QStringList listed = lines(ToolRunner::run(SystemTools::pluginkit(), {u"-m"_s}));
    QCOMPARE(listed.size(), 3);
    const QStringList plugins = AppBundle::plugins(nebula);
    for (qsizetype i = 0; i < plugins.size(); ++i) {
        QVERIFY2(listed[i].endsWith(u"\t"_s + plugins[i]), qPrintable(listed[i]));
        QVERIFY(listed[i].contains(*AppBundle::bundleID(plugins[i])));
    }
}

void SystemToolsTest::tellingAboutAnAppWithoutPlugins() {
    const QString lonely = app(u"Lonely"_s, {});
    PluginRegistry::addPluginsOf(lonely);
    QCOMPARE(lines(ToolRunner::run(SystemTools::lsregister(), {u"-dump"_s})), QStringList{lonely});
    QCOMPARE(ToolRunner::run(SystemTools::pluginkit(), {u"-m"_s}), QString());
}

void SystemToolsTest::statusAgainstTheRegistry() {
    const QString nebula = app(u"Nebula"_s, {u"NebulaAU"_s, u"NebulaFX"_s});
    CatalogItem item;
    item.id = u"nebula"_s;
    item.name = u"Nebula"_s;
    item.version = u"1.0"_s;
    const Installer installer{.places = {m_dir->path(), m_dir->path(), m_dir->path(), false}};

    QCOMPARE(installer.status(item), ItemStatus::notInstalled());
    PluginRegistry::addPluginsOf(nebula);
    QCOMPARE(installer.status(item), ItemStatus::upToDate(u"1.0"_s));
}

void SystemToolsTest::standInMarksElections_data() {
    // Arguments of each "pluginkit" run after the plugin is registered; "AGAIN" registers
    // the same plugin anew from a second copy of the app.
    QTest::addColumn<QList<QStringList>>("runs");
    // The marks of the listing's lines, in order.
    QTest::addColumn<QString>("marks");

    const QString id = u"com.velkaro.NebulaAU"_s;
    QTest::addRow("no election") << QList<QStringList>() << u" "_s;
    QTest::addRow("chosen") << QList<QStringList>{{u"-e"_s, u"use"_s, u"-i"_s, id}} << u"+"_s;
    QTest::addRow("ignored") << QList<QStringList>{{u"-e"_s, u"ignore"_s, u"-i"_s, id}} << u"-"_s;
    QTest::addRow("chosen, then back to no election")
        << QList<QStringList>{{u"-e"_s, u"use"_s, u"-i"_s, id},
                              {u"-e"_s, u"default"_s, u"-i"_s, id}}
        << u" "_s;
    QTest::addRow("ignored, then chosen")
        << QList<QStringList>{{u"-e"_s, u"ignore"_s, u"-i"_s, id}, {u"-e"_s, u"use"_s, u"-i"_s, id}}
        << u"+"_s;
    QTest::addRow("chosen, then superseded by a later copy")
        << QList<QStringList>{{u"-e"_s, u"use"_s, u"-i"_s, id}, {u"AGAIN"_s}} << u"=+"_s;
    QTest::addRow("an election for another plugin")
        << QList<QStringList>{{u"-e"_s, u"use"_s, u"-i"_s, u"com.velkaro.Nebula"_s}} << u" "_s;
}

void SystemToolsTest::standInMarksElections() {
    QFETCH(QList<QStringList>, runs);
    QFETCH(QString, marks);

    const QString id = u"com.velkaro.NebulaAU"_s;
    PluginRegistry::addPluginsOf(app(u"Nebula"_s, {u"NebulaAU"_s}));
    for (const QStringList& run : runs) {
        if (run == QStringList{u"AGAIN"_s}) {
            PluginRegistry::addPluginsOf(app(u"NebulaCopy"_s, {u"NebulaAU"_s}));
        } else {
            ToolRunner::run(SystemTools::pluginkit(), run);
        }
    }

    const QString whole = ToolRunner::run(SystemTools::pluginkit(), {u"-m"_s});
    QCOMPARE(ToolRunner::run(SystemTools::pluginkit(), {u"-m"_s, u"-i"_s, id}), whole);
    QString seen;
    for (const QString& line : lines(whole)) {
        QVERIFY2(line.mid(1).startsWith(u"    "_s + id + u"("_s), qPrintable(line));
        seen += line.front();
    }
    QCOMPARE(seen, marks);
    // Whatever the election, the plugin is registered, and both readings say so.
    QVERIFY(PluginRegistry::lists(id));
    QVERIFY(RegistryListing::identifiers(whole).contains(id));
}

OSTREL_TEST_GUILESS_MAIN(SystemToolsTest)
#include "SystemToolsTest.moc"
