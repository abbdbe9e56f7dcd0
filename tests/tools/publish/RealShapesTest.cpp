// Real-shaped releases the whole way: a bundle signed once with ostrel-codesign, zipped by a
// real archiver, published with the maker's publishing code, then installed and checked on
// disk.

#include <Archivers.h>
#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <SigningApps.h>
#include <SigningFixture.h>
#include <TestEntry.h>
#include <TestFiles.h>
#include <TreeSnapshot.h>
#include <catalog/Catalog.h>
#include <catalog/Ed25519SigningKey.h>
#include <installer/Installer.h>
#include <installer/proofs/CodeCheck.h>
#include <sys/stat.h>
#include <tools/publish/Publisher.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Decomposed names, as macOS hands them to archivers, beside a composed twin.
const QString decomposed = QString::fromUtf8("Pla\u0301tano U\u0308ber.wav");
// This has the same visible name as its twin, but here each accented letter is a single code
// point: U+00E1 where the twin has "a" followed by U+0301. The two strings therefore differ in
// their bytes, and a step that normalizes names would rename one file or merge both into one.
const QString composed = QString::fromUtf8("Pl\u00e1tano \u00dcber.wav");

// Entries anywhere below `folder` that only an archiver's metadata would put there.
QStringList metadataIn(const QString& folder) {
    QStringList found;
    for (const QString& entry : TreeSnapshot::paths(folder)) {
        // Only the last component is tested: "Contents/._Info.plist" gives "._Info.plist" and is
        // found, while an ordinary name inside __MACOSX is not, though the folder's own entry is.
        const QString name = entry.section(u'/', -1);
        if (name.startsWith(u"._"_s) || name == u"__MACOSX"_s) {
            found.append(entry);
        }
    }
    return found;
}

} // namespace

Q_DECLARE_METATYPE(Archivers::Shape)

class RealShapesTest : public QObject {
    Q_OBJECT

    SigningFixture signing;
    // One key serves all rows. Its private half reaches the publishing code through a file, and
    // the public half used for checking comes back in the publishing result.
    Ed25519SigningKey key = Ed25519SigningKey::generate();

    // Signs `bundle` once with the maker's tool, as the maker does.
    bool codesign(const QString& bundle, const QString& work) const {
        const SigningIdentity identity = signing.developerID(SigningFixture::ourTeam());
        const QString keyFile = work + u"/key.pem"_s;
        const QString certificateFile = work + u"/leaf.pem"_s;
        const QString chainFile = work + u"/chain.pem"_s;
        BundleFixture::writeFile(keyFile, identity.privateKeyPEM);
        BundleFixture::writeFile(certificateFile, identity.certificatePEM);
        BundleFixture::writeFile(chainFile, identity.chainPEM);
        QProcess tool;
        // The caller only learns true or false, so the tool's own messages go straight to the
        // test's output.
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(
            QStringLiteral(OSTREL_CODESIGN_TOOL),
            {u"--key"_s, keyFile, u"--cert"_s, certificateFile, u"--chain"_s, chainFile, bundle});
        // The order matters, because the exit status and code mean something only once the process
        // has finished. A tool that doesn't start, runs past 60 seconds, crashes or exits with
        // another code than 0 gives false.
        const bool signedOnce = tool.waitForFinished(60000) &&
                                tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        // The private key is removed whether or not signing worked; the certificate files stay in
        // `work`.
        QFile::remove(keyFile);
        return signedOnce;
    }

    // The app as makers ship it: a plugin, a framework in the usual versioned shape, links,
    // and resources named as macOS names them.
    static QString makeApp(const QString& folder) {
        // The bundle sits directly in `folder`, because the archive is made from that folder and
        // the description names the part as "Synth.app" at the top.
        const QString app = folder + u"/Synth.app"_s;
        BundleFixture::makeApp(
            app, {.info = {u"com.velkaro.synth"_s, u"1.2"_s, u"10"_s},
                  .plugins = {{u"Voice"_s, {u"com.velkaro.synth.au"_s, u"1.2"_s, u"10"_s}}}});
        BundleFixture::addFramework(app, u"Engine"_s, u"com.velkaro.engine"_s);
        BundleFixture::writeFile(app + u"/Contents/Resources/"_s + decomposed, "decomposed");
        BundleFixture::writeFile(app + u"/Contents/Resources/"_s + composed, "composed");
        // The target is relative to Contents, so the link still holds after the bundle is
        // installed elsewhere. It goes through the decomposed name, so a changed file name would
        // leave it dangling.
        QFile::link(u"Resources/"_s + decomposed, app + u"/Contents/Sample.wav"_s);
        return app;
    }

    static QString makePack(const QString& folder) {
        const QString pack = folder + u"/Tapes"_s;
        BundleFixture::writeFile(pack + u"/Kicks/"_s + decomposed, "decomposed");
        BundleFixture::writeFile(pack + u"/Kicks/"_s + composed, "composed");
        // A name with a space, made read-only below, so that the pack also carries a file its
        // owner may not write.
        BundleFixture::writeFile(pack + u"/Read Me.txt"_s, "read me");
        ::chmod(QFile::encodeName(pack + u"/Read Me.txt"_s).constData(), 0444);
        return pack;
    }

    static QByteArray description() {
        // These values must agree with the rest of the test: the file names with the archives it
        // writes, the path and bundle identifier with makeApp, and the version and build with the
        // bundle's 1.2 and "10". The app comes before the pack in the list, and the test picks the
        // products by that position.
        const QJsonObject app{
            {u"id"_s, u"synth"_s},
            {u"name"_s, u"Synth"_s},
            {u"kind"_s, u"app"_s},
            {u"summary"_s, u"A synth"_s},
            {u"version"_s, u"1.2"_s},
            {u"build"_s, 10},
            {u"file"_s, u"Synth.zip"_s},
            {u"parts"_s, QJsonArray{QJsonObject{{u"path"_s, u"Synth.app"_s},
                                                {u"bundleID"_s, u"com.velkaro.synth"_s}}}}};
        const QJsonObject pack{{u"id"_s, u"tapes"_s},       {u"name"_s, u"Tapes"_s},
                               {u"kind"_s, u"pack"_s},      {u"summary"_s, u"Tape sounds"_s},
                               {u"version"_s, u"2.0"_s},    {u"build"_s, 3},
                               {u"file"_s, u"Tapes.zip"_s}, {u"folder"_s, u"Tapes"_s}};
        return QJsonDocument(QJsonObject{{u"products"_s, QJsonArray{app, pack}}}).toJson();
    }

private slots:
    void releasesArriveIntactTheWholeWay_data() {
        // The column's name must match the variable in QFETCH. Rows differ only in the archiver's
        // shape; each goes through the whole test with a fresh temporary folder.
        QTest::addColumn<Archivers::Shape>("shape");
        using Archivers::Shape;
        QTest::addRow("framework-shaped app, Info-ZIP with links kept") << Shape::infoZip;
        QTest::addRow("bsdtar") << Shape::bsdtar;
        QTest::addRow("Python, UTF-8 flag and NFD names") << Shape::pythonUtf8;
        QTest::addRow("Unicode path field and NFD names") << Shape::pythonUnicodePathField;
        QTest::addRow("__MACOSX folder") << Shape::pythonMacosxFolder;
        QTest::addRow("._ files beside the real ones") << Shape::pythonAppleDoubleBeside;
        QTest::addRow("data descriptors") << Shape::pythonDataDescriptors;
        QTest::addRow("zip64 headers") << Shape::pythonZip64;
    }

    void releasesArriveIntactTheWholeWay() {
        QFETCH(Archivers::Shape, shape);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString built = work.filePath(u"built"_s);
        // The app and the pack get separate folders because each archive is made from a whole
        // folder; a shared one would put both products into both archives.
        const QString appSource = built + u"/app"_s;
        const QString packSource = built + u"/pack"_s;
        const QString app = makeApp(appSource);
        const QString pack = makePack(packSource);
        // Signing comes after the last change to the bundle and before zipping, since a file added
        // later would not be covered by the signature. The signing files go beside `built`, not
        // into it, so they stay out of the archives.
        QVERIFY(codesign(app, work.path()));

        const QString releases = work.filePath(u"releases"_s);
        QVERIFY(QDir().mkpath(releases));
        QVERIFY(Archivers::zip(shape, appSource, releases + u"/Synth.zip"_s));
        QVERIFY(Archivers::zip(shape, packSource, releases + u"/Tapes.zip"_s));
        const QString descriptionFile = work.filePath(u"release.json"_s);
        BundleFixture::writeFile(descriptionFile, description());
        const QString keyFile = work.filePath(u"catalog-key.pem"_s);
        BundleFixture::writeFile(keyFile, key.privatePem());
        PublishRequest request{descriptionFile, releases,
                               u"https://downloads.velkaroaudio.com/ostrel/"_s, keyFile};
        // The app is signed with an identity from the fixture, so publishing is given the
        // fixture's anchor here, and the installer's code check gets the same one below.
        request.anchorPEM = signing.anchorPEM();
        const PublishResult published = Publisher::publish(request);
        // The problems are compared as joined text, so a failure prints them instead of just a
        // count.
        QCOMPARE(published.problems.join(QLatin1Char('\n')), QString());
        // The catalog is read back from the written files and checked with the returned public
        // key, so the signature has to fit the bytes on disk.
        const Catalog catalog =
            Catalog::verified(TestFiles::contents(published.catalogFile),
                              TestFiles::contents(published.signatureFile), published.publicKey);
        // This also guards the two lookups by position below.
        QCOMPARE(catalog.products.size(), 2);

        SigningApps::isolateStandIns(work.filePath(u"env"_s));
        Installer installer;
        // The places lie inside the row's temporary folder, so what is installed there goes away
        // with it.
        installer.places = {work.filePath(u"Applications"_s), work.filePath(u"Packs"_s),
                            work.filePath(u"Support"_s), false};
        installer.codeCheck.requirement = CodeCheck::developerID();
        installer.codeCheck.anchor = signing.anchorPEM();
        installer.pluginWait = {5000ms, 50ms};
        const CatalogItem& appItem = catalog.products[0];
        const CatalogItem& packItem = catalog.products[1];
        installer.installApp(appItem, releases + u"/Synth.zip"_s);
        installer.installPack(packItem, releases + u"/Tapes.zip"_s);

        const QString installedApp = installer.places.applications + u"/Synth.app"_s;
        const QString installedPack = installer.places.packs + u"/Tapes"_s;
        QVERIFY(installer.codeCheck.passes(installedApp));
        // Comparing the path lists shows entries that were lost, added or renamed. The code check
        // above speaks for the app's contents; the pack is not signed, so one of its files is also
        // read below.
        QCOMPARE(TreeSnapshot::paths(installedApp), TreeSnapshot::paths(app));
        QCOMPARE(TreeSnapshot::paths(installedPack), TreeSnapshot::paths(pack));
        QCOMPARE(TestFiles::contents(installedPack + u"/Kicks/"_s + decomposed), "decomposed");
        // The whole place is searched, not just the installed item, because a __MACOSX folder left
        // beside Synth.app would not show in the comparison of the app's own paths.
        QCOMPARE(metadataIn(installer.places.applications), QStringList());
        QCOMPARE(metadataIn(installer.places.packs), QStringList());
        QCOMPARE(installer.status(appItem), ItemStatus::upToDate(u"1.2"_s));
        QCOMPARE(installer.status(packItem), ItemStatus::upToDate(u"2.0"_s));
        // No version is written into the pack's files, so the recorded 2.0 and 3 have to come from
        // the catalog.
        QCOMPARE(installer.records().value(u"tapes"_s), (Installer::Record{u"2.0"_s, 3}));
    }
};

OSTREL_TEST_GUILESS_MAIN(RealShapesTest)
#include "RealShapesTest.moc"
