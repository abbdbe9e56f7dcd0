/*
 * Runs the publisher against a freshly built release folder and checks what it writes, what it
 * refuses and what it leaves untouched. init() gives each test row a temporary directory with the
 * key file, the description and zipped fixtures that publish as they are. A test then changes
 * something through app(), pack(), editDescription() or a public field, and calls publish(). Those
 * members are public because the lambdas of the refusal table act on the test object from outside
 * the class. Only commandLineExitCodes() starts the built tool as a process; the other tests call
 * Publisher directly.
 */
#include "DescriptionEdit.h"

#include <BundleFixture.h>
#include <HostileLists.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <SigningFixture.h>
#include <TestEntry.h>
#include <TestFiles.h>
#include <ZipFixture.h>
#include <catalog/Base64.h>
#include <catalog/Catalog.h>
#include <catalog/Ed25519SigningKey.h>
#include <functional>
#include <installer/proofs/FileDigest.h>
#include <sys/stat.h>
#include <tools/publish/Publisher.h>

using namespace Qt::StringLiterals;

namespace {

// One app release as it is zipped: its bundle and how it is signed.
struct AppRelease {
    // The defaults describe the Synth release that the description expects, so a row changes just
    // the fields it is about.
    QString bundleName = u"Synth.app"_s;
    QString identifier = u"com.velkaroaudio.synth"_s;
    QString version = u"1.2"_s;
    QString build = u"10"_s;
    // Empty means a bundle without a plugin. Otherwise app() nests one called Voice under this
    // identifier, with the app's own version and build.
    QString plugin = u"com.velkaroaudio.synth.au"_s;
    // `changedAfterwards` signs like `ours` and then adds a file inside the plugin.
    // `tlsServerLeaf` keeps our team but uses a certificate made for TLS servers, so looking at
    // the team alone would not tell it from `ours`.
    enum class Signing {
        ours,
        otherTeam,
        none,
        changedAfterwards,
        tlsServerLeaf
    } signing = Signing::ours;
    // The folder the bundle sits in inside the archive ("" for the top).
    QString folder;
    // An information list planted in place of the bundle's own before signing.
    std::optional<HostileLists::Kind> hostileList;
    // An extra file in the archive, inside the bundle, named with these bytes.
    QByteArray rawName;
    // A symbolic link at the top, named like the bundle, that leads to it in `folder`.
    bool linkedFromTop = false;
};

// A release description as the maker writes it (kept in a file of its own: the meta-object
// compiler cannot read raw string literals).
QByteArray description() {
    // An unset variable reads as an empty string and leaves a path that starts at /tests; init()
    // checks that the text read here is not empty.
    return TestFiles::contents(qEnvironmentVariable("OSTREL_TEST_SOURCE_DIR") +
                               u"/tests/tools/publish/data/release.json"_s);
}

} // namespace

// QtTest runs the private slots it finds through the meta-object, and a slot ending in _data fills
// the rows for the test of the same name. Helpers stay out of that section so that they are not
// run as tests.
class PublishTest : public QObject {
    Q_OBJECT

public:
    using Change = std::function<void(PublishTest&)>;

private slots:
    void init();
    void publishesACatalogTheProgramAccepts();
    void refusesWhatItCannotVerify_data();
    void refusesWhatItCannotVerify();
    void stampsPublicationTimes_data();
    void stampsPublicationTimes();
    void futureStampsLockNobodyOut_data();
    void futureStampsLockNobodyOut();
    void hostileReleaseFoldersChangeNothing_data();
    void hostileReleaseFoldersChangeNothing();
    void trailingZerosNameTheSameVersion();
    void commandLineExitCodes();

public:
    // The release folder as the maker hands it over, before any change a test row makes.
    void makeRelease();
    void app(const QString& zipName, const AppRelease& release);
    void pack(const QString& zipName, const ZipFixture& zip);
    void editDescription(const DescriptionEdit::Edit& edit);
    // Both arguments go to the publisher as given, empty ones included, so its own defaults apply.
    PublishResult publish(std::optional<std::int64_t> publishedAt = {},
                          std::optional<int> expiresInDays = {}) const;

    // Lives as long as the test object, unlike the files under `work`. publish() passes on its
    // anchor, which is why bundles signed through it are accepted there but not by the
    // command-line tool.
    SigningFixture signing;
    // Assigning a new directory in init() destroys the previous one, and with it the files an
    // earlier row left behind.
    std::unique_ptr<QTemporaryDir> work;
    QString releases;
    QString keyFile;
    QString descriptionFile;
    // A field rather than a constant so that a row can swap in a plain http address. The expected
    // file addresses are simple concatenations, so the trailing slash belongs to it.
    QString baseURL;
    Ed25519SigningKey key = Ed25519SigningKey::generate();
};

void PublishTest::init() {
    baseURL = u"https://downloads.velkaroaudio.com/ostrel/"_s;
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    releases = work->filePath(u"releases"_s);
    QVERIFY(QDir().mkpath(releases));
    keyFile = work->filePath(u"catalog-key.pem"_s);
    BundleFixture::writeFile(keyFile, key.privatePem());
    descriptionFile = work->filePath(u"release.json"_s);
    BundleFixture::writeFile(descriptionFile, description());
    // Stops here when release.json could not be read; the tests would otherwise fail later, on
    // problems that have nothing to do with their own change.
    QVERIFY(!description().isEmpty());
    makeRelease();
}

// Makes one archive for each thing the description offers: the Synth app, the program itself, the
// tapes that expand Synth, and the Loops pack. Rows spoil these by writing an archive of the same
// name again.
void PublishTest::makeRelease() {
    app(u"Synth 1.2.zip"_s, {});
    AppRelease own;
    own.bundleName = u"Velkaro Ostrel.app"_s;
    own.identifier = u"com.velkaroaudio.ostrel"_s;
    own.version = u"1.0.0"_s;
    own.build = u"2"_s;
    own.plugin.clear();
    app(u"Ostrel-1.0.0.zip"_s, own);
    pack(u"Synth-Tapes.zip"_s,
         ZipFixture().folder(u"Tapes"_s).file(u"Tapes/tape1.wav"_s, "RIFF....WAVE"));
    // macOS adds a __MACOSX folder beside the real content when it zips. This pack must publish
    // all the same, while two ordinary top folders are refused, as the row with A and B shows.
    pack(u"Loops.zip"_s, ZipFixture()
                             .folder(u"Loops"_s)
                             .folder(u"Loops/Kicks"_s)
                             .file(u"Loops/Kicks/kick.wav"_s, "RIFF....WAVE")
                             .folder(u"__MACOSX"_s));
}

// The order of steps matters: build, plant a hostile list, sign, alter if asked, then zip. A list
// planted before signing is covered by the signature, so those rows reach the reading of the
// version instead of failing over a broken seal.
void PublishTest::app(const QString& zipName, const AppRelease& release) {
    // The archive's name is part of the path, as in built/Synth 1.2.zip/Synth.app, so bundles for
    // different archives never share a folder.
    const QString built = work->filePath(u"built/"_s + zipName + u'/' + release.bundleName);
    // A row that calls app() again finds the bundle init() had built. It has to go first, or files
    // and signatures of the earlier build could end up in the new archive.
    QDir(built).removeRecursively();
    BundleFixture::App layout;
    layout.info = {release.identifier, release.version, release.build};
    if (!release.plugin.isEmpty()) {
        layout.plugins = {{u"Voice"_s, {release.plugin, release.version, release.build}}};
    }
    BundleFixture::makeApp(built, layout);
    if (release.hostileList) {
        HostileLists::plant(built, *release.hostileList, release.identifier);
    }
    using Signing = AppRelease::Signing;
    // Signing::none matches no branch here, which leaves the bundle unsigned.
    if (release.signing == Signing::ours || release.signing == Signing::changedAfterwards) {
        SigningFixture::sign(built, signing.developerID(SigningFixture::ourTeam()));
    } else if (release.signing == Signing::otherTeam) {
        // The certificate comes from the same fixture as ours, so the team is what sets this
        // signature apart.
        SigningFixture::sign(built, signing.developerID(u"OTHERTEAM1"_s));
    } else if (release.signing == Signing::tlsServerLeaf) {
        SigningFixture::sign(built, signing.identity({SigningFixture::ourTeam(), true, true,
                                                      SigningFixture::Purpose::tlsServer}));
    }
    // Written after signing and inside the nested plugin, so noticing it takes a check that goes
    // deeper than the app's own files. The path takes for granted that the release has its Voice
    // plugin.
    if (release.signing == Signing::changedAfterwards) {
        BundleFixture::writeFile(built + u"/Contents/PlugIns/Voice.appex/Contents/extra.txt"_s,
                                 "added after signing");
    }
    // The folder "Release" gives Release/Synth.app; without a folder the bundle sits at the top as
    // Synth.app.
    const QString prefix =
        release.folder.isEmpty() ? release.bundleName : release.folder + u'/' + release.bundleName;
    ZipFixture zip;
    if (!release.folder.isEmpty()) {
        zip.folder(release.folder);
    }
    zip.tree(built, prefix);
    // Takes bytes, not a QString, because a name such as the single byte 0x80 is not valid UTF-8
    // and would not survive the conversion. The entry goes into the archive alone and not into the
    // signed bundle on disk.
    if (!release.rawName.isEmpty()) {
        zip.rawFile(prefix.toUtf8() + "/Contents/" + release.rawName, "unsigned");
    }
    // Puts a link Synth.app at the top that leads to Release/Synth.app. This needs `folder` to be
    // set: without it, the link would have the same path as the bundle it leads to.
    if (release.linkedFromTop) {
        zip.symlink(release.bundleName, prefix);
    }
    // A failed QVERIFY marks the running test as failed but returns from this function alone, so
    // the caller carries on with its next line.
    QVERIFY(zip.write(QDir(releases).filePath(zipName)));
}

void PublishTest::pack(const QString& zipName, const ZipFixture& zip) {
    QVERIFY(zip.write(QDir(releases).filePath(zipName)));
}

void PublishTest::editDescription(const DescriptionEdit::Edit& edit) {
    DescriptionEdit::apply(descriptionFile, edit);
}

// Reads the fields at the time of the call, so a row's change to baseURL or to the files counts if
// it is made before this.
PublishResult PublishTest::publish(std::optional<std::int64_t> publishedAt,
                                   std::optional<int> expiresInDays) const {
    PublishRequest request{descriptionFile, releases, baseURL, keyFile};
    // The test bundles are signed under the fixture's root, so the request has to name that root.
    // commandLineExitCodes() shows the refusal that follows when it is not the trusted one.
    request.anchorPEM = signing.anchorPEM();
    request.publishedAt = publishedAt;
    request.expiresInDays = expiresInDays;
    return Publisher::publish(request);
}

// Looks at the output the way a receiver would: the catalog is parsed with the written signature
// and the reported public key, and the fields are compared on the parsed result.
void PublishTest::publishesACatalogTheProgramAccepts() {
    const PublishResult result = publish();
    QCOMPARE(result.problems, QStringList());
    QCOMPARE(result.catalogFile, QDir(releases).filePath(u"catalog.json"_s));
    QCOMPARE(result.publicKey, QString::fromLatin1(Base64::encode(key.publicKey())));

    const QByteArray json = TestFiles::contents(result.catalogFile);
    const Catalog catalog =
        Catalog::verified(json, TestFiles::contents(result.signatureFile), result.publicKey);
    QCOMPARE(catalog.products.size(), 2);
    const CatalogItem& synth = catalog.products[0];
    const QString synthZip = QDir(releases).filePath(u"Synth 1.2.zip"_s);
    // The space in "Synth 1.2.zip" must appear as %20 in the address, while the file on disk keeps
    // its name.
    QCOMPARE(synth.file.url, baseURL + u"Synth%201.2.zip"_s);
    // Digest and size are worked out again from the archive on disk, so wrong values in the
    // catalog cannot confirm themselves.
    QCOMPARE(synth.file.sha256, FileDigest::sha256(synthZip));
    QCOMPARE(synth.file.size, QFileInfo(synthZip).size());
    QCOMPARE(synth.afterInstall, u"Open Synth once."_s);
    QCOMPARE(synth.replaces->size(), 1);
    QCOMPARE(synth.expansions->size(), 1);
    QCOMPARE(synth.expansions->first().file.url, baseURL + u"Synth-Tapes.zip"_s);
    QCOMPARE(catalog.products[1].id, u"loops"_s);
    QVERIFY(catalog.ostrel);
    QCOMPARE(catalog.ostrel->file.url, baseURL + u"Ostrel-1.0.0.zip"_s);
    QCOMPARE(catalog.coming->size(), 1);
    // The maker's order of keys is kept, so the published file reads like the description.
    QVERIFY(json.indexOf("\"ostrel\"") < json.indexOf("\"products\""));
    // indexOf() gives -1 for a missing key, which would pass as coming first. The checks above
    // have already shown that the catalog has all three entries.
    QVERIFY(json.indexOf("\"products\"") < json.indexOf("\"coming\""));
}

namespace {

// One row of the refusal table: `change` spoils the release that init() made, and `expected` is a
// piece of the problem text, not all of it.
struct Refusal {
    const char* name;
    PublishTest::Change change;
    QString expected;
};

// Applies `edit` to a default release, so a row spells out just its difference from one that
// publishes.
AppRelease synthWith(const std::function<void(AppRelease&)>& edit) {
    AppRelease release;
    edit(release);
    return release;
}

// The list is a static local, built on the first call and then kept, so an index taken in the
// _data slot means the same row in the test.
const QList<Refusal>& refusals() {
    using Signing = AppRelease::Signing;
    static const QList<Refusal> rows = {
        {"app bundle of another build",
         [](PublishTest& t) {
             // The description still asks for 1.2 build 10. This row and the next two change the
             // bundle alone, so the mismatch is between archive and description.
             t.app(u"Synth 1.2.zip"_s, synthWith([](auto& r) { r.build = u"11"_s; }));
         },
         u"Synth.app is version 1.2 build 11, not 1.2 build 10"_s},
        {"app bundle of a newer version",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s, synthWith([](auto& r) { r.version = u"1.3"_s; }));
         },
         u"is version 1.3 build 10"_s},
        {"app bundle with another identifier",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s,
                   synthWith([](auto& r) { r.identifier = u"com.other.synth"_s; }));
         },
         u"carries the identifier \"com.other.synth\""_s},
        {"unsigned app",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s, synthWith([](auto& r) { r.signing = Signing::none; }));
         },
         u"is not validly signed"_s},
        {"app signed by another team",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s, synthWith([](auto& r) { r.signing = Signing::otherTeam; }));
         },
         u"is not validly signed"_s},
        {"plugin changed after signing",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s,
                   synthWith([](auto& r) { r.signing = Signing::changedAfterwards; }));
         },
         u"is not validly signed"_s},
        {"app signed with a TLS server certificate carrying the markers",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s,
                   synthWith([](auto& r) { r.signing = Signing::tlsServerLeaf; }));
         },
         u"is not validly signed"_s},
        {"app whose list is nested 200,000 deep, XML",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s,
                   synthWith([](auto& r) { r.hostileList = HostileLists::Kind::deepXml; }));
         },
         u"Synth.app has no readable version"_s},
        {"app whose list is nested 200,000 deep, binary",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s,
                   synthWith([](auto& r) { r.hostileList = HostileLists::Kind::deepBinary; }));
         },
         u"Synth.app has no readable version"_s},
        {"app whose list shares its arrays 40 levels down",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s,
                   synthWith([](auto& r) { r.hostileList = HostileLists::Kind::sharedBinary; }));
         },
         u"Synth.app has no readable version"_s},
        {"archive holding a file named with an invalid byte",
         [](PublishTest& t) {
             // The expected text is the general one for an archive that fails to unpack; the
             // corrupt archive further down gives the same.
             t.app(u"Synth 1.2.zip"_s, synthWith([](auto& r) { r.rawName = "\x80"; }));
         },
         u"A download couldn't be unpacked. Try again."_s},
        {"bundle inside an extra folder",
         [](PublishTest& t) {
             // The bundle is signed and has the right version; just its place is wrong,
             // Release/Synth.app where Synth.app is expected at the top.
             t.app(u"Synth 1.2.zip"_s, synthWith([](auto& r) { r.folder = u"Release"_s; }));
         },
         u"Synth.app is not in the archive"_s},
        {"bundle reached through a symbolic link",
         [](PublishTest& t) {
             t.app(u"Synth 1.2.zip"_s, synthWith([](auto& r) {
                       // With both set, Synth.app does exist at the top, but as a link into
                       // Release. A lookup that followed links would find a matching bundle there.
                       r.folder = u"Release"_s;
                       r.linkedFromTop = true;
                   }));
         },
         u"Synth.app is not in the archive"_s},
        {"part path that climbs out of the archive",
         [](PublishTest& t) {
             // The path x/../Synth.app works out to Synth.app, which is in the archive. It is
             // refused all the same, so the check has to look at the path as written and not at
             // where it ends up.
             t.editDescription(DescriptionEdit::productField(
                 0, u"parts"_s,
                 QJsonArray{QJsonObject{{u"path"_s, u"x/../Synth.app"_s},
                                        {u"bundleID"_s, u"com.velkaroaudio.synth"_s}}}));
         },
         u"the path x/../Synth.app leaves the archive"_s},
        {"product whose part is the program's own bundle",
         [](PublishTest& t) {
             t.editDescription(DescriptionEdit::productField(
                 0, u"parts"_s,
                 QJsonArray{QJsonObject{{u"path"_s, u"Velkaro Ostrel.app"_s},
                                        {u"bundleID"_s, u"com.velkaroaudio.synth"_s}}}));
         },
         u"synth: the path Velkaro Ostrel.app would replace or remove the program itself"_s},
        {"product replacing the program's own bundle",
         [](PublishTest& t) {
             // Spelled in lower case: on a volume that ignores case this names the same bundle as
             // Velkaro Ostrel.app, so the comparison has to ignore case too.
             t.editDescription(DescriptionEdit::productField(
                 0, u"replaces"_s,
                 QJsonArray{QJsonObject{{u"path"_s, u"velkaro ostrel.app"_s},
                                        {u"bundleID"_s, u"com.velkaroaudio.ostrel"_s}}}));
         },
         u"synth: the path velkaro ostrel.app would replace or remove the program itself"_s},
        {"program's own bundle of another build",
         [](PublishTest& t) { t.editDescription(DescriptionEdit::ownField(u"build"_s, 3)); },
         u"not 1.0.0 build 3"_s},
        {"corrupt archive",
         [](PublishTest& t) {
             // The text begins with the letters PK, as a zip file does, but what follows is not in
             // the zip format.
             BundleFixture::writeFile(QDir(t.releases).filePath(u"Synth 1.2.zip"_s),
                                      "PK not a zip");
         },
         u"A download couldn't be unpacked. Try again."_s},
        {"missing archive",
         [](PublishTest& t) { QFile::remove(QDir(t.releases).filePath(u"Loops.zip"_s)); },
         u"loops: the archive \"Loops.zip\" is not in the releases folder"_s},
        {"archive named outside the folder",
         [](PublishTest& t) {
             // This file exists: seen from the releases folder, the path leads to the key file
             // that init() wrote. The row is refused for pointing outside the folder, not for a
             // missing file.
             t.editDescription(
                 DescriptionEdit::productField(1, u"file"_s, u"../catalog-key.pem"_s));
         },
         u"is not in the releases folder"_s},
        {"product the program would drop",
         [](PublishTest& t) {
             t.editDescription(DescriptionEdit::productField(1, u"kind"_s, u"Pack"_s));
         },
         u"loops is malformed"_s},
        {"announcement the program would drop",
         [](PublishTest& t) {
             t.editDescription([](QJsonObject& d) {
                 // The array's one entry has index 0, and the expected text calls it announcement
                 // 1: the message counts from one.
                 d[u"coming"_s] = QJsonArray{QJsonObject{{u"id"_s, u"x"_s}}};
             });
         },
         u"announcement 1 is malformed"_s},
        {"pack of two top folders",
         [](PublishTest& t) { t.pack(u"Loops.zip"_s, ZipFixture().folder(u"A"_s).folder(u"B"_s)); },
         u"Loops isn't what the product list said it should be"_s},
        {"pack holding a symbolic link",
         [](PublishTest& t) {
             // The link leads to a.wav beside it, so even a link that stays within the pack is
             // refused.
             t.pack(u"Loops.zip"_s, ZipFixture()
                                        .folder(u"Loops"_s)
                                        .file(u"Loops/a.wav"_s)
                                        .symlink(u"Loops/link"_s, u"a.wav"_s));
         },
         u"Loops isn't what the product list said it should be"_s},
        {"plain http address", [](PublishTest& t) { t.baseURL = u"http://velkaroaudio.com/"_s; },
         u"https"_s},
        {"description that is not JSON",
         [](PublishTest& t) { BundleFixture::writeFile(t.descriptionFile, "{\"products\": ["); },
         u"not a JSON object"_s},
    };
    return rows;
}

} // namespace

void PublishTest::trailingZerosNameTheSameVersion() {
    // The bundle says 1.2.0 where the description says 1.2: the installer takes it as the
    // same version, so publishing does too.
    app(u"Synth 1.2.zip"_s, synthWith([](auto& r) { r.version = u"1.2.0"_s; }));
    QCOMPARE(publish().problems, QStringList());
}

void PublishTest::refusesWhatItCannotVerify_data() {
    // The column carries an index into refusals(), which spares Refusal and its std::function from
    // being registered as a test data type.
    QTest::addColumn<int>("row");
    for (int row = 0; row < refusals().size(); ++row) {
        QTest::addRow("%s", refusals()[row].name) << row;
    }
}

// Puts an older publication in the folder, applies the row's change and publishes. The run must
// name the problem and leave both old files as they were.
void PublishTest::refusesWhatItCannotVerify() {
    QFETCH(int, row);
    // An earlier publication stays exactly as it was.
    const QString oldCatalog = QDir(releases).filePath(u"catalog.json"_s);
    const QString oldSignature = QDir(releases).filePath(u"catalog.sig"_s);
    BundleFixture::writeFile(oldCatalog, "old catalog");
    BundleFixture::writeFile(oldSignature, "old signature");
    // Taken before the row's change, so the count at the end covers what the change and the
    // publisher do together.
    const QStringList before = QDir(releases).entryList(QDir::Files, QDir::Name);

    refusals()[row].change(*this);
    const PublishResult result = publish();

    // Searches all problems joined together, so a row still passes when its change causes further
    // problems besides the expected one. On failure the whole list is printed.
    QVERIFY2(result.problems.join(u'\n').contains(refusals()[row].expected),
             qPrintable(result.problems.join(u'\n')));
    QCOMPARE(TestFiles::contents(oldCatalog), QByteArray("old catalog"));
    QCOMPARE(TestFiles::contents(oldSignature), QByteArray("old signature"));
    // A refused run must not leave a file with .new in its name behind.
    QCOMPARE(QDir(releases).entryList(QDir::Files, QDir::Name).filter(u".new"_s), QStringList());
    // Not an exact comparison, because the row with the missing archive removes Loops.zip itself.
    // More files than before would mean that the refused run had left something.
    QVERIFY(QDir(releases).entryList(QDir::Files).size() <= before.size());
}

using Stamp = std::optional<std::int64_t>;

void PublishTest::stampsPublicationTimes_data() {
    QTest::addColumn<Stamp>("before");     // the folder's earlier publication, if any
    QTest::addColumn<std::int64_t>("now"); // this publication's time
    QTest::addColumn<std::optional<int>>("expiresInDays");
    // The "expires" written; none with `refused` means none written.
    QTest::addColumn<Stamp>("expires");
    QTest::addColumn<bool>("refused");

    constexpr std::int64_t day = std::int64_t{24} * 60 * 60;
    QTest::addRow("first publication")
        << Stamp() << std::int64_t(1000) << std::optional<int>() << Stamp() << false;
    // Days count from the publication's own time: 1000 + 30 * 86400 = 2593000.
    QTest::addRow("expiring in 30 days") << Stamp() << std::int64_t(1000) << std::optional<int>(30)
                                         << Stamp(1000 + 30 * day) << false;
    QTest::addRow("later than the folder's catalog")
        << Stamp(999) << std::int64_t(1000) << std::optional<int>() << Stamp() << false;
    // Equal is not later: 1000 after 1000 is refused, while 1000 after 999 passes. Two
    // publications in the same second would otherwise carry the same stamp.
    QTest::addRow("in the same second as the folder's catalog")
        << Stamp(1000) << std::int64_t(1000) << std::optional<int>() << Stamp() << true;
    QTest::addRow("earlier than the folder's catalog")
        << Stamp(2000) << std::int64_t(1000) << std::optional<int>() << Stamp() << true;
    // A given 0 is refused, unlike an empty value, which asks for a catalog that does not expire.
    QTest::addRow("expiring in no days")
        << Stamp() << std::int64_t(1000) << std::optional<int>(0) << Stamp() << true;
}

// Publishes first at `before`, if the row has it, and then at `now`, so the second run meets a
// catalog that the publisher wrote itself.
void PublishTest::stampsPublicationTimes() {
    QFETCH(Stamp, before);
    QFETCH(std::int64_t, now);
    QFETCH(std::optional<int>, expiresInDays);
    QFETCH(Stamp, expires);
    QFETCH(bool, refused);
    // The description may carry stamps of its own; the tool's replace them.
    editDescription([](QJsonObject& d) {
        // 5 and 6 differ from the times used in the rows, so a stamp carried over from the
        // description would show up in the comparisons below.
        d[u"published"_s] = 5;
        d[u"expires"_s] = 6;
    });
    const QString catalogFile = QDir(releases).filePath(u"catalog.json"_s);
    if (before) {
        const PublishResult earlier = publish(before);
        QCOMPARE(earlier.problems, QStringList());
    }
    // Without an earlier publication there is no catalog to read yet, and the comparison for a
    // refused row then expects that there still is none.
    const QByteArray earlierCatalog = TestFiles::contents(catalogFile);

    const PublishResult result = publish(now, expiresInDays);

    if (refused) {
        QVERIFY(!result.problems.isEmpty());
        QCOMPARE(TestFiles::contents(catalogFile), earlierCatalog);
        return;
    }
    QCOMPARE(result.problems, QStringList());
    const QByteArray json = TestFiles::contents(catalogFile);
    const Catalog catalog =
        Catalog::verified(json, TestFiles::contents(result.signatureFile), result.publicKey);
    QCOMPARE(catalog.published, Stamp(now));
    // Rows without an expiry expect an empty value here, so the description's own "expires" has to
    // be removed and not merely left alone.
    QCOMPARE(catalog.expires, expires);
    // The stamps lead the document, so a reader sees at once which publication it is.
    QVERIFY(json.indexOf("\"published\"") < json.indexOf("\"ostrel\""));
}

using Offset = std::optional<std::int64_t>;

void PublishTest::futureStampsLockNobodyOut_data() {
    // Seconds from this computer's clock: the "published" of a catalog already in the folder
    // (none: no catalog), and the stamp asked for.
    QTest::addColumn<Offset>("folder");
    QTest::addColumn<std::int64_t>("stamp");
    // A part of the refusal; empty: published.
    QTest::addColumn<QString>("refusal");

    constexpr std::int64_t minute = 60;
    constexpr std::int64_t day = 24 * 60 * minute;
    QTest::addRow("a stamp a minute ahead, for clocks a little apart")
        << Offset() << minute << QString();
    // The rows bracket the limit, a minute being accepted and an hour refused, without fixing its
    // exact value.
    QTest::addRow("a stamp an hour ahead of the clock")
        << Offset() << 60 * minute << u"ahead of this computer's clock"_s;
    QTest::addRow("a stamp a year ahead of the clock")
        << Offset() << 365 * day << u"ahead of this computer's clock"_s;
    // An exception to the rule that stamps must rise: the folder's is 365 * 86400 = 31536000
    // seconds ahead, and the present time is accepted after it. Otherwise one wrong clock would
    // block publishing for a year.
    QTest::addRow("the folder's catalog a year ahead, which no program kept")
        << Offset(365 * day) << std::int64_t(0) << QString();
    // Here the folder's stamp still counts, so the present time is too early and the refusal says
    // when to publish again.
    QTest::addRow("the folder's catalog an hour ahead, which programs kept")
        << Offset(60 * minute) << std::int64_t(0) << u"publish again after"_s;
}

void PublishTest::futureStampsLockNobodyOut() {
    QFETCH(Offset, folder);
    QFETCH(std::int64_t, stamp);
    QFETCH(QString, refusal);
    // Read once and used for both the planted catalog and the requested stamp, so the distance
    // between the two is exact however long the run takes.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const QString catalogFile = QDir(releases).filePath(u"catalog.json"_s);
    // No catalog.sig is written beside this catalog, so its stamp has to count even without a
    // signature.
    if (folder) {
        // As a maker's wrong clock left it: the tool itself no longer writes such a stamp.
        BundleFixture::writeFile(catalogFile,
                                 QJsonDocument(QJsonObject{{u"published"_s, qint64(now + *folder)},
                                                           {u"products"_s, QJsonArray()}})
                                     .toJson());
    }
    const QByteArray before = TestFiles::contents(catalogFile);

    const PublishResult result = publish(now + stamp);

    if (!refusal.isEmpty()) {
        QVERIFY2(result.problems.join(u'\n').contains(refusal),
                 qPrintable(result.problems.join(u'\n')));
        QCOMPARE(TestFiles::contents(catalogFile), before);
        return;
    }
    QCOMPARE(result.problems, QStringList());
    const Catalog published =
        Catalog::verified(TestFiles::contents(catalogFile),
                          TestFiles::contents(result.signatureFile), result.publicKey);
    QCOMPARE(published.published, Stamp(now + stamp));
}

void PublishTest::hostileReleaseFoldersChangeNothing_data() {
    QTest::addColumn<QString>("planted");
    // A part of the refusal; empty: published, beside what was planted.
    QTest::addColumn<QString>("refusal");

    // Opening a pipe to read normally waits until something writes to it, and nothing does here.
    // The refusal has to come without such a wait, or the test would hang.
    QTest::addRow("catalog.json is a pipe") << u"catalogPipe"_s << u"not a regular file"_s;
    QTest::addRow("catalog.json is a link to another file")
        << u"catalogLink"_s << u"not a regular file"_s;
    QTest::addRow("catalog.sig is a link to another file")
        << u"signatureLink"_s << u"not a regular file"_s;
    // The one row that publishes: a link under this name is no reason to refuse, but neither the
    // link nor the file it leads to may change.
    QTest::addRow("catalog.json.new is a link to another file") << u"newLink"_s << QString();
    QTest::addRow("an archive is a link to one elsewhere")
        << u"zipLink"_s << u"is not a regular file"_s;
    QTest::addRow("an archive is a pipe") << u"zipPipe"_s << u"is not a regular file"_s;
}

// Plants one odd entry in the folder, records the names and modes of what is there, publishes, and
// compares afterwards. A refused run must leave that record the same.
void PublishTest::hostileReleaseFoldersChangeNothing() {
    QFETCH(QString, planted);
    QFETCH(QString, refusal);
    const QDir folder(releases);
    // A file of someone else's that a link planted in the folder leads to.
    const QString elsewhere = work->filePath(u"elsewhere.txt"_s);
    BundleFixture::writeFile(elsewhere, "someone else's file");
    // QFile::link() does not replace an existing name, so the old entry goes first. Where there is
    // none, as with catalog.json in a fresh folder, remove() just returns false.
    const auto link = [&](const QString& name, const QString& target) {
        QFile::remove(folder.filePath(name));
        QVERIFY(QFile::link(target, folder.filePath(name)));
    };
    const auto pipe = [&](const QString& name) {
        QFile::remove(folder.filePath(name));
        // mkfifo() also fails on a name that is taken, hence the removal before it.
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0600), 0);
    };
    if (planted == u"catalogPipe") {
        pipe(u"catalog.json"_s);
    } else if (planted == u"catalogLink") {
        link(u"catalog.json"_s, elsewhere);
    } else if (planted == u"signatureLink") {
        link(u"catalog.sig"_s, elsewhere);
    } else if (planted == u"newLink") {
        link(u"catalog.json.new"_s, elsewhere);
    } else if (planted == u"zipLink") {
        // The archive is moved out and linked back under its old name, so its content still
        // matches the description. Being a link is what gets it refused.
        const QString moved = work->filePath(u"Loops.zip"_s);
        QVERIFY(QFile::rename(folder.filePath(u"Loops.zip"_s), moved));
        link(u"Loops.zip"_s, moved);
    } else if (planted == u"zipPipe") {
        pipe(u"Loops.zip"_s);
    }
    // Gives each entry as its name and octal mode, for example "catalog.json 10600" for the
    // planted pipe. The mode includes the file type, so a link replaced by a regular file shows up
    // even though the name stays.
    const auto entries = [&] {
        QStringList listed;
        // QDir::System is needed for pipes, which Qt leaves out of a listing without it. The fixed
        // order by name lets two listings be compared directly.
        for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::System |
                                                               QDir::Hidden | QDir::NoDotAndDotDot,
                                                           QDir::Name)) {
            // Zeroed first, so a failing lstat() shows as mode 0 and not as stray bytes. lstat()
            // describes the link itself, where stat() would describe its target.
            struct stat info {};
            ::lstat(QFile::encodeName(entry.filePath()).constData(), &info);
            listed << entry.fileName() + u' ' + QString::number(info.st_mode, 8);
        }
        return listed;
    };
    const QStringList before = entries();

    const PublishResult result = publish();

    // Stands before the branch because it has to hold for refused and published rows alike.
    QCOMPARE(TestFiles::contents(elsewhere), QByteArray("someone else's file"));
    if (!refusal.isEmpty()) {
        QVERIFY2(result.problems.join(u'\n').contains(refusal),
                 qPrintable(result.problems.join(u'\n')));
        QCOMPARE(entries(), before);
        return;
    }
    QCOMPARE(result.problems, QStringList());
    // Both outputs are files of their own; the planted link is left as it was.
    QVERIFY(!QFileInfo(result.catalogFile).isSymLink());
    QVERIFY(!QFileInfo(result.signatureFile).isSymLink());
    QVERIFY(QFileInfo(folder.filePath(u"catalog.json.new"_s)).isSymLink());
    Catalog::verified(TestFiles::contents(result.catalogFile),
                      TestFiles::contents(result.signatureFile), result.publicKey);
}

// Pins the tool's exit codes: 2 for arguments it cannot use, 1 for a refused release, 0 for a
// published one.
void PublishTest::commandLineExitCodes() {
    const auto run = [](const QStringList& arguments) {
        QProcess tool;
        // OSTREL_PUBLISH_TOOL has to be a string literal set by the build, as QStringLiteral takes
        // nothing else.
        tool.start(QStringLiteral(OSTREL_PUBLISH_TOOL), arguments);
        tool.waitForFinished(60000);
        return std::pair{tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
    };
    QCOMPARE(run({}).first, 2);
    // The other arguments are the ones that work further down, so the code 2 is down to "soon",
    // which is not a number of days.
    QCOMPARE(run({u"--private-key"_s, keyFile, u"--base-url"_s, baseURL, u"--expires-in"_s,
                  u"soon"_s, descriptionFile, releases})
                 .first,
             2);

    // The tool trusts only this build's code-signing root, which signed none of the test
    // apps: the full release is refused, and names why.
    const auto [refused, why] =
        run({u"--private-key"_s, keyFile, u"--base-url"_s, baseURL, descriptionFile, releases});
    QCOMPARE(refused, 1);
    QVERIFY2(why.contains(u"Synth.app is not validly signed"_s), qPrintable(why));
    // init() leaves no catalog in the folder, so a file here could come only from the refused run.
    QVERIFY(!QFile::exists(QDir(releases).filePath(u"catalog.json"_s)));

    // Leaves just the Loops pack. With the program's entry and Synth gone, no app bundle remains
    // whose signature would have to lead to the tool's own root.
    editDescription([](QJsonObject& d) {
        d.remove(u"ostrel"_s);
        d[u"products"_s] = QJsonArray{d[u"products"_s].toArray()[1]};
    });
    QCOMPARE(run({u"--private-key"_s, keyFile, u"--base-url"_s, baseURL, u"--expires-in"_s, u"7"_s,
                  descriptionFile, releases})
                 .first,
             0);
    QVERIFY(QFile::exists(QDir(releases).filePath(u"catalog.sig"_s)));
    const Catalog published =
        Catalog::read(TestFiles::contents(QDir(releases).filePath(u"catalog.json"_s)));
    QVERIFY(published.published && published.expires);
    // The tool stamps the time itself, so the test compares the distance and not the values: 7
    // days are 604800 seconds.
    QCOMPARE(*published.expires - *published.published, std::int64_t(7 * 24 * 60 * 60));
}

// The class with Q_OBJECT is defined in a .cpp file, so the output of the meta-object compiler has
// to be included below, after the definition.
OSTREL_TEST_GUILESS_MAIN(PublishTest)
#include "PublishTest.moc"
