// The install path end to end, without the window: products signed with a Developer ID
// chain, published with the maker's tool, served over HTTPS by a real server in a child
// process, fetched, verified and installed by a Rack into folders of the test's own.

#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <SigningFixture.h>
#include <TestFiles.h>
#include <ZipFixture.h>
#include <catalog/Ed25519SigningKey.h>
#include <installer/Installer.h>
#include <installer/proofs/AppBundle.h>
#include <installer/systemtools/PluginRegistry.h>
#include <platform/desktop/Desktop.h>
#include <platform/process/TlsTrust.h>
#include <rack/Rack.h>
#include <tools/publish/Publisher.h>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the real desktop: it notes which bundles were to be relaunched and reports
// success, and the other requests do nothing, so a test never opens an app, a page or a folder.
class WatchedDesktop final : public Desktop {
public:
    QStringList relaunched;
    bool relaunch(const QString& bundle) override {
        relaunched.append(bundle);
        return true;
    }
    void openApplication(const QString&) override {}
    void openURL(const QUrl&) override {}
    void reveal(const QString&) override {}
};

// Incompressible content, so that a slow server takes a while to send an archive.
QByteArray noise(int bytes) {
    // The buffer is filled in 4-byte words, 300000 bytes being 75000 of them. With a size that
    // isn't a multiple of 4, the last one to three bytes stay zero.
    QByteArray data(bytes, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return data;
}

// The notice as one line, so that a failure shows it whole.
QString noticeOf(const Rack& rack) {
    return rack.hasNotice() ? rack.notice().title + u": "_s + rack.notice().text : QString();
}

} // namespace

// Each test builds its world in a fixed order: serve() first, since publish() writes the port into
// the catalog, then the archives, then publish(), and rack() last, since it copies the port, the
// public key and the running bundle into its options. The certificates and the signing chain are
// made once and shared; init() renews the folders, the description and the desktop.
class RackInstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstInstallOfEverythingTicked();
    void updatesReplaceAppsPacksAndRecords();
    void selfUpdateRelaunches();
    void refusesABrokenSignature();
    void reportsADamagedArchive();
    void keepsTheFirstItemWhenTheServerStops();
    void stopsDuringADownload();

private:
    void openssl(const QStringList& arguments);
    QString app(const QString& zipName, const QString& bundle, const QString& identifier,
                const QString& version, const QString& build);
    QString pack(const QString& zipName, const QString& folder, const QString& marker);
    QJsonObject appEntry(const QString& id, const QString& bundle, const QString& identifier,
                         const QString& version, int build, const QString& file);
    QJsonObject packEntry(const QString& id, const QString& version, int build,
                          const QString& file);
    void standardRelease();
    void publish();
    void serve(int rate = 0);
    std::unique_ptr<Rack> rack();
    bool ready(Rack& rack);
    bool runEnded(Rack& rack);
    QString installedVersion(const QString& bundle) const;
    QStringList leftovers() const;

    QTemporaryDir m_tls;
    SigningFixture m_signing;
    // Replaced by init() for every test; dropping the old object deletes that test's whole folder.
    std::unique_ptr<QTemporaryDir> m_work;
    // Both the archives and the published catalog live here, inside the folder the server hands
    // out.
    QString m_releases;
    QJsonObject m_description;
    // Set by publish() only when it reports no problems, and different each time because the key
    // is new on each call.
    QString m_publicKey;
    QProcess m_server;
    // Read from the server's first line of output by serve(); 0 until then.
    int m_port = 0;
    Places m_places;
    std::shared_ptr<WatchedDesktop> m_desktop;
    // Set it before calling rack(), which copies it. Only the self-update test does.
    std::optional<QString> m_runningBundle;
};

// Runs in the certificate folder, so the bare file names in the arguments resolve there. A failed
// check returns from this function only; the failure is recorded, but the caller goes on to its
// next line.
void RackInstallTest::openssl(const QStringList& arguments) {
    QProcess tool;
    tool.setWorkingDirectory(m_tls.path());
    tool.start(u"openssl"_s, arguments);
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
}

void RackInstallTest::initTestCase() {
    BundleFixture::writeFile(m_tls.filePath(u"ext.cnf"_s),
                             "[req]\ndistinguished_name = dn\n[dn]\n"
                             "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = keyCertSign\n"
                             "[server]\nbasicConstraints = CA:FALSE\n"
                             "extendedKeyUsage = serverAuth\nsubjectAltName = IP:127.0.0.1\n");
    // Shared by both key requests. With -nodes the keys are written unencrypted, so neither
    // openssl nor the server has to ask for a passphrase.
    const QStringList ec = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s,
                            u"-nodes"_s};
    // With -x509 the request signs itself, which makes the root that signs the server's
    // certificate below.
    openssl(QStringList{u"req"_s, u"-x509"_s} + ec +
            QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s,
                        u"-subj"_s, u"/CN=Local Test Authority"_s, u"-config"_s, u"ext.cnf"_s,
                        u"-extensions"_s, u"ca"_s});
    openssl(QStringList{u"req"_s} + ec +
            QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s,
                        u"/CN=127.0.0.1"_s, u"-config"_s, u"ext.cnf"_s});
    // Signing a request this way takes the extensions from -extfile, so the [server] section has
    // to be named again here.
    openssl({u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s,
             u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s,
             u"-extfile"_s, u"ext.cnf"_s, u"-extensions"_s, u"server"_s});
    // The root was made a moment ago and no system store knows it, so it has to be added before a
    // Rack connects.
    TlsTrust::addRoots(TestFiles::contents(m_tls.filePath(u"ca.pem"_s)));
}

void RackInstallTest::init() {
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    const QDir work(m_work->path());
    // Downloads, staging folders and the stand-in tools' registries stay in the test folder.
    for (const char* folder : {"tmp", "data", "served/ostrel", "Applications"}) {
        // mkpath creates missing parents too, so "served/ostrel" also makes "served", the server's
        // root.
        QVERIFY(work.mkpath(QString::fromLatin1(folder)));
    }
    // Has to follow the creation of the work folder, as these paths lie inside it.
    qputenv("TMPDIR", QFile::encodeName(work.filePath(u"tmp"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(u"data"_s)));
    m_releases = work.filePath(u"served/ostrel"_s);
    // Only Applications exists at this point. Packs and Support are left out on purpose of the
    // loop above: refusesABrokenSignature() takes a missing Packs folder as proof that nothing was
    // installed.
    m_places = Places{work.filePath(u"Applications"_s), work.filePath(u"Packs"_s),
                      work.filePath(u"Support"_s), false};
    m_desktop = std::make_shared<WatchedDesktop>();
    m_runningBundle.reset();
    // An empty product list, so that selfUpdateRelaunches() can add its own entry and publish
    // nothing else.
    m_description = QJsonObject{{u"products"_s, QJsonArray()}};
}

// Runs after failed tests as well, so a server can't outlive its test. A test may have stopped it
// already, hence the check of its state.
void RackInstallTest::cleanup() {
    // Asked to stop, the server stops nginx and removes its temporary folder.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        // A server that hasn't ended ten seconds after the request is killed, so that the next
        // test can start the same QProcess again.
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
    // Without this, the next init() would create its work folder inside this test's tmp folder,
    // then delete it along with the old work folder that it replaces.
    qunsetenv("TMPDIR");
}

// Builds a signed bundle with one plug-in under built/ and returns its path. With a zip name it
// also writes the archive into the release folder; with an empty one it only builds, which is how
// tests get an older version to put in Applications.
QString RackInstallTest::app(const QString& zipName, const QString& bundle,
                             const QString& identifier, const QString& version,
                             const QString& build) {
    const QString path = QDir(m_work->path()).filePath(u"built/"_s + zipName + u'/' + bundle);
    BundleFixture::App layout;
    layout.info = {identifier, version, build};
    // The plug-in's identifier is the app's plus ".au"; the first install test looks that name up
    // in the registry.
    layout.plugins = {{u"Voice"_s, {identifier + u".au"_s, version, build}}};
    BundleFixture::makeApp(path, layout);
    // Written before signing, because a file added to a bundle afterwards would break its
    // signature.
    BundleFixture::writeFile(path + u"/Contents/Resources/sound.bin"_s, noise(300000));
    SigningFixture::sign(path, m_signing.developerID(SigningFixture::ourTeam()));
    if (!zipName.isEmpty()) {
        // QVERIFY contains a plain return, which a function returning QString can't hold, so it
        // sits in a lambda. If the write fails, the failure is recorded and the path is still
        // returned.
        [&] {
            QVERIFY(ZipFixture().tree(path, bundle).write(QDir(m_releases).filePath(zipName)));
        }();
    }
    return path;
}

// Writes a pack straight into the release folder, unsigned. The marker ends up in version.txt,
// where a test can read back which version was installed.
QString RackInstallTest::pack(const QString& zipName, const QString& folder,
                              const QString& marker) {
    ZipFixture zip;
    zip.folder(folder).file(folder + u"/version.txt"_s, marker.toUtf8());
    zip.file(folder + u"/take.bin"_s, noise(300000));
    const QString path = QDir(m_releases).filePath(zipName);
    [&] { QVERIFY(zip.write(path)); }();
    return path;
}

// The id doubles as name and summary, so messages such as "Morrow arrived damaged" show the id
// given here.
QJsonObject RackInstallTest::appEntry(const QString& id, const QString& bundle,
                                      const QString& identifier, const QString& version, int build,
                                      const QString& file) {
    return {
        {u"id"_s, id},
        {u"name"_s, id},
        {u"kind"_s, u"app"_s},
        {u"summary"_s, id},
        {u"version"_s, version},
        {u"build"_s, build},
        {u"file"_s, file},
        {u"parts"_s, QJsonArray{QJsonObject{{u"path"_s, bundle}, {u"bundleID"_s, identifier}}}}};
}

// The id is also the folder name, so it has to match the folder that pack() puts in the archive,
// "Loops" for both in the standard release.
QJsonObject RackInstallTest::packEntry(const QString& id, const QString& version, int build,
                                       const QString& file) {
    return {{u"id"_s, id},      {u"name"_s, id},         {u"kind"_s, u"pack"_s},
            {u"summary"_s, id}, {u"version"_s, version}, {u"build"_s, build},
            {u"file"_s, file},  {u"folder"_s, id}};
}

// Two apps (Tessel superseding Tessel Legacy, then Morrow) and a pack with a note.
void RackInstallTest::standardRelease() {
    app(u"Tessel.zip"_s, u"Tessel.app"_s, u"com.velkaroaudio.tessel"_s, u"2.1"_s, u"21"_s);
    app(u"Morrow.zip"_s, u"Morrow.app"_s, u"com.velkaroaudio.morrow"_s, u"1.0"_s, u"5"_s);
    pack(u"Loops.zip"_s, u"Loops"_s, u"loops 1.1"_s);
    QJsonObject tessel = appEntry(u"Tessel"_s, u"Tessel.app"_s, u"com.velkaroaudio.tessel"_s,
                                  u"2.1"_s, 21, u"Tessel.zip"_s);
    // Lets updatesReplaceAppsPacksAndRecords() expect the legacy bundle to be gone once Tessel is
    // installed.
    tessel[u"replaces"_s] = QJsonArray{QJsonObject{{u"path"_s, u"Tessel Legacy.app"_s},
                                                   {u"bundleID"_s, u"com.velkaroaudio.legacy"_s}}};
    QJsonObject loops = packEntry(u"Loops"_s, u"1.1"_s, 2, u"Loops.zip"_s);
    // The first install test expects this sentence as the text of the closing notice.
    loops[u"afterInstall"_s] = u"Loops are in your packs folder."_s;
    // The order matters: the tests that interrupt a run expect Tessel to be handled first and
    // Morrow to come after it.
    m_description[u"products"_s] =
        QJsonArray{tessel,
                   appEntry(u"Morrow"_s, u"Morrow.app"_s, u"com.velkaroaudio.morrow"_s, u"1.0"_s, 5,
                            u"Morrow.zip"_s),
                   loops};
}

// Needs the server's port and finished archives in the release folder. An archive rewritten after
// this call no longer matches the catalog, which reportsADamagedArchive() uses.
void RackInstallTest::publish() {
    const QDir work(m_work->path());
    const Ed25519SigningKey key = Ed25519SigningKey::generate();
    // The private key and the description are written to the work folder itself, outside "served",
    // so the server doesn't hand them out.
    BundleFixture::writeFile(work.filePath(u"catalog-key.pem"_s), key.privatePem());
    BundleFixture::writeFile(work.filePath(u"release.json"_s),
                             QJsonDocument(m_description).toJson());
    // The server is already listening: its address goes into the catalog.
    PublishRequest request{work.filePath(u"release.json"_s), m_releases,
                           u"https://127.0.0.1:%1/ostrel/"_s.arg(m_port),
                           work.filePath(u"catalog-key.pem"_s)};
    // The app bundles are signed under the test's own root, so the publisher gets that anchor
    // here, just as the Rack gets it in rack().
    request.anchorPEM = m_signing.anchorPEM();
    const PublishResult result = Publisher::publish(request);
    // On a problem this returns before the public key is stored, and the failure lists every
    // problem on a line of its own.
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(u'\n')));
    m_publicKey = result.publicKey;
}

// Starts the server and waits until it has said where it listens. The rate goes to the script
// unchanged; the tests that interrupt a download pass one to slow it down.
void RackInstallTest::serve(int rate) {
    m_server.setProgram(u"python3"_s);
    m_server.setArguments(
        {qEnvironmentVariable("OSTREL_TEST_SOURCE_DIR") + u"/scripts/demo-server"_s, u"--root"_s,
         QDir(m_work->path()).filePath(u"served"_s), u"--port"_s, u"0"_s, u"--cert"_s,
         m_tls.filePath(u"server.pem"_s), u"--key"_s, m_tls.filePath(u"server.key"_s), u"--rate"_s,
         QString::number(rate)});
    m_server.start();
    QVERIFY(m_server.waitForStarted(30000));
    // Waiting this way keeps the event loop running, through which the process delivers its
    // output.
    QVERIFY(QTest::qWaitFor([this] { return m_server.canReadLine(); }, 60000));
    const QString line = QString::fromUtf8(m_server.readLine());
    const auto match = QRegularExpression(u":(\\d+)/"_s).match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    m_port = match.captured(1).toInt();
}

// Everything is copied into the options here, so changing the port, the key, the places or the
// running bundle later has no effect on a Rack already made.
std::unique_ptr<Rack> RackInstallTest::rack() {
    RackOptions options;
    options.catalogURL = QUrl(u"https://127.0.0.1:%1/ostrel/catalog.json"_s.arg(m_port));
    options.publicKey = m_publicKey;
    options.installer.places = m_places;
    options.installer.codeCheck.anchor = m_signing.anchorPEM();
    options.runningBundle = m_runningBundle;
    // Always answers that no host is open, so a run that replaces apps isn't held up by one that
    // happens to be running on the machine.
    options.openHost = [] { return std::optional<QString>(); };
    // Shared with the test, which reads the recorded relaunches while the Rack is still alive.
    options.desktop = m_desktop;
    return std::make_unique<Rack>(options);
}

// Fetches the catalog and waits for the outcome. False means either a timeout or a phase other
// than Ready, so a test that expects Offline has to wait by itself. The condition is checked at
// once, so the phase must be Loading by the time refresh() returns.
bool RackInstallTest::ready(Rack& rack) {
    rack.refresh();
    return QTest::qWaitFor([&] { return rack.phaseKind() != Rack::Loading; }, 60000) &&
           rack.phaseKind() == Rack::Ready;
}

bool RackInstallTest::runEnded(Rack& rack) {
    // A run that replaces apps begins only once the host question has been answered.
    bool begun = rack.phaseKind() == Rack::Working;
    // The wait below only looks at the phase now and then. The signal also catches a run that
    // starts and ends between two looks, which would otherwise time out.
    const QMetaObject::Connection watch = QObject::connect(&rack, &Rack::phaseChanged, &rack, [&] {
        begun = begun || rack.phaseKind() == Rack::Working;
    });
    const bool ended = QTest::qWaitFor(
        [&] {
            // Loading doesn't count as an end, because a refresh follows the run. Before the run
            // has begun, Ready doesn't count either.
            return begun && rack.phaseKind() != Rack::Working && rack.phaseKind() != Rack::Loading;
        },
        120000);
    // The connected lambda refers to a local variable, so it must not stay connected after this
    // function returns, while the Rack lives on.
    QObject::disconnect(watch);
    return ended;
}

// Gives text such as "2.1 (21)", or an empty string if no version can be read, which the tests
// take to mean that the app isn't installed.
QString RackInstallTest::installedVersion(const QString& bundle) const {
    const auto version = AppBundle::version(QDir(m_places.applications).filePath(bundle));
    return version ? u"%1 (%2)"_s.arg(version->text).arg(version->build) : QString();
}

// Looks for what an install should have cleared away: files directly in the temporary folder, and
// entries with "staging" in their names, hidden ones included, beside the apps and packs. Folders
// in the temporary folder aren't counted, and a missing Packs folder simply adds nothing.
QStringList RackInstallTest::leftovers() const {
    QStringList found = QDir(QDir(m_work->path()).filePath(u"tmp"_s)).entryList(QDir::Files);
    for (const QString& folder : {m_places.applications, m_places.packs}) {
        found += QDir(folder).entryList({u"*staging*"_s}, QDir::AllEntries | QDir::Hidden);
    }
    return found;
}

void RackInstallTest::firstInstallOfEverythingTicked() {
    serve();
    standardRelease();
    publish();
    const auto rack = this->rack();
    QVERIFY(ready(*rack));
    QCOMPARE(rack->queue().size(), 3);
    rack->start();
    QVERIFY(runEnded(*rack));

    QCOMPARE(noticeOf(*rack), u"ALL IN: Loops are in your packs folder."_s);
    QCOMPARE(installedVersion(u"Tessel.app"_s), u"2.1 (21)"_s);
    QCOMPARE(installedVersion(u"Morrow.app"_s), u"1.0 (5)"_s);
    QVERIFY(PluginRegistry::lists(u"com.velkaroaudio.tessel.au"_s));
    QCOMPARE(TestFiles::contents(m_places.packs + u"/Loops/version.txt"_s),
             QByteArray("loops 1.1"));
    // A separate Installer that is given only the same places has to find the record the Rack's
    // run left.
    Installer installer;
    installer.places = m_places;
    QCOMPARE(installer.records().value(u"Loops"_s), (Installer::Record{u"1.1"_s, 2}));
    QCOMPARE(leftovers(), QStringList());
    // The refresh after the run finds everything up to date.
    QVERIFY(QTest::qWaitFor([&] { return rack->phaseKind() == Rack::Ready; }, 60000));
    // The Rack started with three items; an empty queue shows that it now recognises all of them
    // as installed.
    QCOMPARE(rack->queue().size(), 0);
}

void RackInstallTest::updatesReplaceAppsPacksAndRecords() {
    serve();
    standardRelease();
    publish();
    // Tessel 2.0 with the legacy bundle it supersedes, Morrow up to date, Loops 1.0 with a
    // file added by hand.
    for (const auto& [bundle, identifier, version, build] :
         {std::tuple{u"Tessel.app"_s, u"com.velkaroaudio.tessel"_s, u"2.0"_s, u"20"_s},
          std::tuple{u"Tessel Legacy.app"_s, u"com.velkaroaudio.legacy"_s, u"1.9"_s, u"19"_s},
          std::tuple{u"Morrow.app"_s, u"com.velkaroaudio.morrow"_s, u"1.0"_s, u"5"_s}}) {
        // The empty zip name leaves the archives published above untouched, so their digests still
        // match.
        const QString built = app({}, bundle, identifier, version, build);
        // Built and installed folders both lie in the work folder, so a rename can move the bundle
        // without copying it.
        QVERIFY(QDir().rename(built, QDir(m_places.applications).filePath(bundle)));
        // Registers the old plug-ins too, so that the update starts from the state of an app in
        // use.
        PluginRegistry::addPluginsOf(QDir(m_places.applications).filePath(bundle));
    }
    Installer installer;
    installer.places = m_places;
    // The catalog offers Loops 1.1 with build 2, so this record of 1.0 with build 1 makes the pack
    // due for an update.
    installer.saveRecords({{u"Loops"_s, Installer::Record{u"1.0"_s, 1}}});
    BundleFixture::writeFile(m_places.packs + u"/Loops/added by hand.txt"_s, "old");

    const auto rack = this->rack();
    QVERIFY(ready(*rack));
    // Tessel and Loops. Morrow is already at 1.0 (5), the version in the catalog.
    QCOMPARE(rack->queue().size(), 2);
    rack->start();
    QVERIFY(runEnded(*rack));

    QVERIFY2(noticeOf(*rack).startsWith(u"ALL IN: "_s), qPrintable(noticeOf(*rack)));
    QCOMPARE(installedVersion(u"Tessel.app"_s), u"2.1 (21)"_s);
    QVERIFY(!QFileInfo::exists(m_places.applications + u"/Tessel Legacy.app"_s));
    // The pack's folder is replaced as a whole, not merged: the file added by hand must be gone.
    QCOMPARE(QDir(m_places.packs + u"/Loops"_s).entryList(QDir::Files, QDir::Name),
             (QStringList{u"take.bin"_s, u"version.txt"_s}));
    QCOMPARE(installer.records().value(u"Loops"_s), (Installer::Record{u"1.1"_s, 2}));
    QCOMPARE(leftovers(), QStringList());
}

// Covers the Rack updating the app it runs in. The version stays 1.0.0 and only the build goes
// from 1 to 2, so the build alone has to make the update due.
void RackInstallTest::selfUpdateRelaunches() {
    serve();
    const QString running = QDir(m_places.applications).filePath(u"Velkaro Ostrel.app"_s);
    QVERIFY(QDir().rename(
        app({}, u"Velkaro Ostrel.app"_s, u"com.velkaroaudio.ostrel"_s, u"1.0.0"_s, u"1"_s),
        running));
    PluginRegistry::addPluginsOf(running);
    app(u"Ostrel.zip"_s, u"Velkaro Ostrel.app"_s, u"com.velkaroaudio.ostrel"_s, u"1.0.0"_s, u"2"_s);
    QJsonObject own = appEntry(u"ostrel"_s, u"Velkaro Ostrel.app"_s, u"com.velkaroaudio.ostrel"_s,
                               u"1.0.0"_s, 2, u"Ostrel.zip"_s);
    // The app's own entry sits beside the products under its own key, and names its bundle with
    // appName and bundleID instead of a list of parts.
    own.remove(u"parts"_s);
    own[u"appName"_s] = u"Velkaro Ostrel.app"_s;
    own[u"bundleID"_s] = u"com.velkaroaudio.ostrel"_s;
    m_description[u"ostrel"_s] = own;
    publish();
    // Has to come before rack(), and must be the path in Applications, which is the one expected
    // in the relaunch.
    m_runningBundle = running;

    const auto rack = this->rack();
    QVERIFY(ready(*rack));
    QCOMPARE(rack->queue().size(), 1);
    rack->start();
    // Waits for the relaunch itself instead of runEnded(), since it is the last step this test
    // looks for.
    QVERIFY(QTest::qWaitFor([&] { return !m_desktop->relaunched.isEmpty(); }, 60000));
    QCOMPARE(m_desktop->relaunched, QStringList{running});
    QCOMPARE(installedVersion(u"Velkaro Ostrel.app"_s), u"1.0.0 (2)"_s);
    QVERIFY(!rack->hasNotice());
}

void RackInstallTest::refusesABrokenSignature() {
    serve();
    standardRelease();
    publish();
    const QString catalog = QDir(m_releases).filePath(u"catalog.json"_s);
    // Replaces every "Morrow" with a word of the same length, so the catalog is still well-formed
    // JSON and only the signature check can object.
    BundleFixture::writeFile(catalog, TestFiles::contents(catalog).replace("Morrow", "Morrov"));

    const auto rack = this->rack();
    rack->refresh();
    // ready() would return false here, as the phase expected is Offline.
    QVERIFY(QTest::qWaitFor([&] { return rack->phaseKind() != Rack::Loading; }, 60000));
    QCOMPARE(rack->phaseKind(), Rack::Offline);
    QCOMPARE(rack->offlineText(),
             u"The product list didn't pass its safety check, so Ostrel won't use it."_s);
    // Starting without an accepted catalog must change nothing, which the two checks below confirm
    // on disk.
    rack->start();
    QCOMPARE(QDir(m_places.applications).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
    QVERIFY(!QFileInfo::exists(m_places.packs));
}

void RackInstallTest::reportsADamagedArchive() {
    serve();
    standardRelease();
    publish();
    // Morrow's archive changes after publishing, so its digest no longer matches.
    app(u"Morrow.zip"_s, u"Morrow.app"_s, u"com.velkaroaudio.morrow"_s, u"1.0"_s, u"5"_s);

    const auto rack = this->rack();
    QVERIFY(ready(*rack));
    rack->start();
    QVERIFY(runEnded(*rack));
    // The new archive holds a properly signed app with fresh random content, so the refusal comes
    // from the digest and not from the code signature. Tessel, handled earlier, stays installed.
    QCOMPARE(noticeOf(*rack),
             u"NOT FINISHED: Morrow arrived damaged, so it wasn't installed. Try again."_s);
    QCOMPARE(installedVersion(u"Tessel.app"_s), u"2.1 (21)"_s);
    QCOMPARE(installedVersion(u"Morrow.app"_s), QString());
    QCOMPARE(leftovers(), QStringList());
}

void RackInstallTest::keepsTheFirstItemWhenTheServerStops() {
    // Slowed down so that Morrow's download is still under way when the server is stopped below.
    serve(200000);
    standardRelease();
    publish();
    const auto rack = this->rack();
    QVERIFY(ready(*rack));
    rack->start();
    // Tessel has to be in place before the server goes, or the test would not show that finished
    // items are kept.
    QVERIFY(QTest::qWaitFor([&] { return !installedVersion(u"Tessel.app"_s).isEmpty(); }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return rack->message() == u"DOWNLOADING MORROW"_s; }, 60000));
    // Gives the transfer time to get going, so that it breaks off midway instead of failing to
    // connect.
    QTest::qWait(300);
    m_server.terminate();
    QVERIFY(runEnded(*rack));
    QCOMPARE(noticeOf(*rack),
             u"NOT FINISHED: Morrow couldn't be downloaded. Check your internet and try again."_s);
    QCOMPARE(installedVersion(u"Tessel.app"_s), u"2.1 (21)"_s);
    QCOMPARE(installedVersion(u"Morrow.app"_s), QString());
    QCOMPARE(leftovers(), QStringList());
}

void RackInstallTest::stopsDuringADownload() {
    // Slower still than in the test above, so that the stop arrives while the first archive is on
    // its way.
    serve(100000);
    standardRelease();
    publish();
    const auto rack = this->rack();
    QVERIFY(ready(*rack));
    rack->start();
    // Progress above zero shows that the download has begun; stopping earlier would test something
    // else.
    QVERIFY(QTest::qWaitFor([&] { return rack->progress() > 0; }, 60000));
    rack->stop();
    QVERIFY(runEnded(*rack));
    QCOMPARE(noticeOf(*rack), u"NOT FINISHED: Stopped. What was already installed stays."_s);
    // The stop came during Tessel's own download, so not even the first item may be installed.
    QCOMPARE(installedVersion(u"Tessel.app"_s), QString());
    QCOMPARE(leftovers(), QStringList());
}

// Creates a QCoreApplication without a GUI, which provides the event loop that the waits above
// depend on.
QTEST_GUILESS_MAIN(RackInstallTest)
#include "RackInstallTest.moc"
