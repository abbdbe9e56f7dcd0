#include <BundleFixture.h>
#include <HostileLists.h>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <SigningApps.h>
#include <SigningFixture.h>
#include <TestEntry.h>
#include <WriteLock.h>
#include <ZipFixture.h>
#include <atomic>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/proofs/AppBundle.h>
#include <installer/proofs/CodeCheck.h>
#include <installer/systemtools/PluginRegistry.h>
#include <installer/systemtools/ToolRunner.h>
#include <memory>
#include <platform/process/SystemTools.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SigningApps::AppTraits;
using SigningApps::versionOf;

namespace {

enum class Signer { ourTeam, otherTeam, adHoc, none };
enum class Tamper { none, alterFile, addFile };
// What an attacker does to a bundle the maker signed, or to its archive.
enum class Hostile {
    tlsServerLeaf,
    deepXmlList,
    deepBinaryList,
    sharedBinaryList,
    emptyFolderAfterSigning,
    executableBitDroppedAfterSigning,
    invalidNamesBesideReplacementCharacter,
    linkNamedWithInvalidByte,
};

const AppPart synthPart{u"Synth.app"_s, u"com.velkaro.synth"_s};
const QString synthFx = u"com.velkaro.synth.fx"_s;

} // namespace

Q_DECLARE_METATYPE(Signer)
Q_DECLARE_METATYPE(Tamper)
Q_DECLARE_METATYPE(Hostile)

class InstallAppTest : public QObject {
    Q_OBJECT

    SigningFixture signing;
    std::unique_ptr<QTemporaryDir> root;
    Places places;

    QString path(const QString& relative) const { return root->filePath(relative); }

    SigningIdentity identityFor(Signer signer) const {
        switch (signer) {
        case Signer::otherTeam:
            return signing.developerID(u"OTHER12345"_s);
        case Signer::adHoc:
            return signing.adHoc(SigningFixture::ourTeam());
        default:
            return signing.developerID(SigningFixture::ourTeam());
        }
    }

    Installer installer() const {
        Installer made;
        made.places = places;
        made.codeCheck.requirement = CodeCheck::developerID();
        made.pluginWait = {2000ms, 50ms};
        made.codeCheck.anchor = signing.anchorPEM();
        return made;
    }

    static CatalogItem synth() {
        CatalogItem item;
        item.id = u"synth"_s;
        item.name = u"Velkaro Synth"_s;
        item.kind = CatalogItem::Kind::app;
        item.version = u"1.2"_s;
        item.build = 10;
        item.parts = QList<AppPart>{synthPart};
        return item;
    }

    // Stages `traits` at `relative` (signed as asked), and zips the staged bundles.
    QString stage(const QString& relative, const AppTraits& traits,
                  Signer signer = Signer::ourTeam) {
        const QString bundle = path(u"stage/"_s + relative);
        if (signer == Signer::none) {
            SigningApps::makeUnsigned(bundle, traits);
        } else {
            SigningApps::makeSigned(bundle, traits, identityFor(signer));
        }
        return bundle;
    }

    QString zipStaged(const QStringList& topEntries) const {
        ZipFixture zip;
        for (const QString& entry : topEntries) {
            zip.tree(path(u"stage/"_s + entry), entry);
        }
        const QString file = path(u"app.zip"_s);
        if (!zip.write(file)) {
            qFatal("cannot write the test archive");
        }
        return file;
    }

    QString installed(const QString& relative = synthPart.path) const {
        return places.applications + u'/' + relative;
    }

    // An older, intact copy of the synth in the applications folder.
    void installOlderSynth() {
        SigningApps::makeSigned(installed(), {synthPart.bundleID, u"1.1"_s, u"5"_s, {synthFx}},
                                identityFor(Signer::ourTeam));
    }

    void verifyOlderSynthUntouched() const {
        QCOMPARE(versionOf(installed()), u"1.1 (5)"_s);
        QVERIFY(installer().codeCheck.passes(installed()));
    }

    void verifyNoStagingLeft() const {
        QCOMPARE(SigningApps::stagingLeftIn(root->path()), QStringList());
    }

    // The user's sentence of the failure, or "no failure".
    static QString failureOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const InstallError& error) {
            return error.errorDescription();
        }
        return u"no failure"_s;
    }

private slots:
    void cleanup() { qunsetenv("OSTREL_TEST_HELPERS"); }

    void init() {
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        SigningApps::isolateStandIns(path(u"env"_s));
        places = {path(u"Applications"_s), path(u"Packs"_s), path(u"Support"_s), false};
    }

    void refusesBundlesOtherThanAnnounced_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("zipPath");
        QTest::addColumn<Signer>("signer");
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<bool>("wrongContents"); // otherwise notOurs

        const QString id = synthPart.bundleID;
        QTest::addRow("wrong identifier")
            << u"com.velkaro.other"_s << u"1.2"_s << u"10"_s << u"Synth.app"_s << Signer::ourTeam
            << Tamper::none << true;
        QTest::addRow("catalog's version, another build")
            << id << u"1.2"_s << u"11"_s << u"Synth.app"_s << Signer::ourTeam << Tamper::none
            << true;
        QTest::addRow("newer version") << id << u"1.3"_s << u"10"_s << u"Synth.app"_s
                                       << Signer::ourTeam << Tamper::none << true;
        QTest::addRow("older version") << id << u"1.1"_s << u"10"_s << u"Synth.app"_s
                                       << Signer::ourTeam << Tamper::none << true;
        QTest::addRow("no version") << id << QString() << u"10"_s << u"Synth.app"_s
                                    << Signer::ourTeam << Tamper::none << true;
        QTest::addRow("bundle inside an extra folder")
            << id << u"1.2"_s << u"10"_s << u"Extra/Synth.app"_s << Signer::ourTeam << Tamper::none
            << true;
        QTest::addRow("signed by another team") << id << u"1.2"_s << u"10"_s << u"Synth.app"_s
                                                << Signer::otherTeam << Tamper::none << false;
        QTest::addRow("ad hoc") << id << u"1.2"_s << u"10"_s << u"Synth.app"_s << Signer::adHoc
                                << Tamper::none << false;
        QTest::addRow("unsigned") << id << u"1.2"_s << u"10"_s << u"Synth.app"_s << Signer::none
                                  << Tamper::none << false;
        QTest::addRow("a file altered after signing")
            << id << u"1.2"_s << u"10"_s << u"Synth.app"_s << Signer::ourTeam << Tamper::alterFile
            << false;
        QTest::addRow("a file added after signing") << id << u"1.2"_s << u"10"_s << u"Synth.app"_s
                                                    << Signer::ourTeam << Tamper::addFile << false;
    }

    void refusesBundlesOtherThanAnnounced() {
        QFETCH(QString, identifier);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, zipPath);
        QFETCH(Signer, signer);
        QFETCH(Tamper, tamper);
        QFETCH(bool, wrongContents);

        installOlderSynth();
        AppTraits traits{identifier, version, build, {synthFx}};
        const QString bundle = stage(zipPath, traits, signer);
        if (version.isEmpty()) {
            BundleFixture::writeInfoList(bundle, BundleFixture::infoListBytes({identifier}));
        }
        if (tamper == Tamper::alterFile) {
            BundleFixture::writeFile(bundle + u"/Contents/MacOS/Synth"_s, "#!/bin/sh\nexit 1\n");
        } else if (tamper == Tamper::addFile) {
            BundleFixture::writeFile(bundle + u"/Contents/Resources/payload"_s, "extra");
        }
        const QString zip = zipStaged({zipPath.section(u'/', 0, 0)});

        const CatalogItem item = synth();
        QCOMPARE(failureOf([&] { installer().installApp(item, zip); }),
                 (wrongContents ? InstallError::wrongContents(item.name)
                                : InstallError::notOurs(item.name))
                     .errorDescription());
        verifyOlderSynthUntouched();
        verifyNoStagingLeft();
        QVERIFY(QFile::exists(zip));
    }

    void refusesCatalogPathsThatLeaveTheirFolder_data() {
        QTest::addColumn<QString>("partPath");
        QTest::addColumn<QString>("replacesPath");
        QTest::addRow("part path with ..") << u"../Synth.app"_s << u"Old.app"_s;
        QTest::addRow("absolute part path") << path(u"elsewhere/Synth.app"_s) << u"Old.app"_s;
        QTest::addRow("empty part path") << QString() << u"Old.app"_s;
        QTest::addRow("replaces path with ..") << u"Synth.app"_s << u"../Old.app"_s;
        QTest::addRow("absolute replaces path") << u"Synth.app"_s << path(u"Old.app"_s);
        QTest::addRow("empty replaces path") << u"Synth.app"_s << QString();
    }

    void refusesCatalogPathsThatLeaveTheirFolder() {
        QFETCH(QString, partPath);
        QFETCH(QString, replacesPath);
        // A real, signed bundle of the old program stands where an escaping path would lead.
        SigningApps::makeSigned(path(u"Old.app"_s), {u"com.velkaro.old"_s, u"1.0"_s, u"1"_s},
                                identityFor(Signer::ourTeam));
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        const QString zip = zipStaged({u"Synth.app"_s});

        CatalogItem item = synth();
        item.parts = QList<AppPart>{{partPath, synthPart.bundleID}};
        item.replaces = QList<AppPart>{{replacesPath, u"com.velkaro.old"_s}};
        QCOMPARE(failureOf([&] { installer().installApp(item, zip); }),
                 InstallError::wrongContents(item.name).errorDescription());
        QVERIFY(QFile::exists(path(u"Old.app/Contents/Info.plist"_s)));
        QVERIFY(!QFile::exists(places.applications));
        verifyNoStagingLeft();
    }

    void aTwoPartAppWithAForeignSecondPartPlacesNeither() {
        stage(u"Velkaro/Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        stage(u"Velkaro/Synth Editor.app"_s, {u"com.velkaro.editor"_s, u"1.2"_s, u"10"_s},
              Signer::otherTeam);
        const QString zip = zipStaged({u"Velkaro"_s});
        CatalogItem item = synth();
        item.parts = QList<AppPart>{{u"Velkaro/Synth.app"_s, synthPart.bundleID},
                                    {u"Velkaro/Synth Editor.app"_s, u"com.velkaro.editor"_s}};

        QCOMPARE(failureOf([&] { installer().installApp(item, zip); }),
                 InstallError::notOurs(item.name).errorDescription());
        QVERIFY(!existsIn(places.applications + u"/Velkaro/Synth.app"_s));
        QVERIFY(!existsIn(places.applications + u"/Velkaro/Synth Editor.app"_s));
        verifyNoStagingLeft();
    }

    void firstInstallMovesAndUpdateReplaces_data() {
        QTest::addColumn<bool>("olderCopyThere");
        QTest::addRow("first install") << false;
        QTest::addRow("update over an older copy") << true;
    }

    void firstInstallMovesAndUpdateReplaces() {
        QFETCH(bool, olderCopyThere);
        if (olderCopyThere) {
            installOlderSynth();
            BundleFixture::writeFile(installed() + u"/Contents/Resources/old-only"_s, "old");
        }
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}});
        const QString zip = zipStaged({u"Synth.app"_s});

        installer().installApp(synth(), zip);

        QCOMPARE(versionOf(installed()), u"1.2 (10)"_s);
        QVERIFY(installer().codeCheck.passes(installed()));
        QVERIFY(!QFile::exists(installed() + u"/Contents/Resources/old-only"_s));
        QVERIFY(SigningApps::launchServicesPaths().contains(installed()));
        QVERIFY(PluginRegistry::lists(synthFx));
        verifyNoStagingLeft();
        QCOMPARE(QDir(places.applications)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{synthPart.path});
    }

    void installsAtTheGivenDestination() {
        const QString running = path(u"Running/Ostrel.app"_s);
        SigningApps::makeSigned(running, {synthPart.bundleID, u"1.1"_s, u"5"_s},
                                identityFor(Signer::ourTeam));
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        installer().installApp(synth(), zipStaged({u"Synth.app"_s}), running);
        QCOMPARE(versionOf(running), u"1.2 (10)"_s);
        QVERIFY(!existsIn(installed()));
        verifyNoStagingLeft();
    }

    void anItemWithoutPartsHasNothingToInstall() {
        CatalogItem item = synth();
        item.parts = QList<AppPart>{};
        installer().installApp(item, path(u"no-such.zip"_s));
        QVERIFY(!QFile::exists(places.applications));
    }

    void refusesAnUnwritableApplicationsFolder() {
        // Tests run as root, who may write anywhere the permission bits forbid, so the folder
        // is made impossible to create: its parent is a file.
        BundleFixture::writeFile(path(u"plain-file"_s), "not a folder");
        places.applications = path(u"plain-file/Applications"_s);
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        QCOMPARE(failureOf([&] { installer().installApp(synth(), zipStaged({u"Synth.app"_s})); }),
                 InstallError::cantWrite(places.applications).errorDescription());
        verifyNoStagingLeft();
    }

    void refusesAnUnwritableExistingTarget_data() {
        QTest::addColumn<bool>("lockFolder");
        QTest::addRow("the applications folder is read-only") << true;
        QTest::addRow("the installed bundle is read-only") << false;
    }

    void refusesAnUnwritableExistingTarget() {
        QFETCH(bool, lockFolder);
        installOlderSynth();
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        const QString zip = zipStaged({u"Synth.app"_s});
        WriteLock lock(lockFolder ? places.applications : installed());
        if (!lock.isLocked()) {
            QSKIP("this file system cannot make an item unwritable");
        }
        QCOMPARE(failureOf([&] { installer().installApp(synth(), zip); }),
                 InstallError::cantWrite(places.applications).errorDescription());
        verifyOlderSynthUntouched();
        verifyNoStagingLeft();
    }

    void replacesOnlyWhatIsOurs_data() {
        QTest::addColumn<QString>("identifier"); // of the bundle already at the target
        QTest::addColumn<Signer>("signer");
        QTest::addColumn<bool>("replaced");
        QTest::addRow("another program of the same name")
            << u"com.someone.synth"_s << Signer::otherTeam << false;
        QTest::addRow("another program of the same name, unsigned")
            << u"com.someone.synth"_s << Signer::none << false;
        QTest::addRow("a substring of the identifier")
            << u"com.velkaro.synt"_s << Signer::none << false;
        QTest::addRow("a bundle without identifier") << QString() << Signer::none << false;
        QTest::addRow("the part's identifier, unsigned")
            << synthPart.bundleID << Signer::none << true;
        QTest::addRow("another identifier, signed by the maker")
            << u"com.velkaro.synth-classic"_s << Signer::ourTeam << true;
    }

    void replacesOnlyWhatIsOurs() {
        QFETCH(QString, identifier);
        QFETCH(Signer, signer);
        QFETCH(bool, replaced);
        const QString there = installed();
        const AppTraits traits{identifier, u"0.1"_s, u"1"_s};
        if (signer == Signer::none) {
            SigningApps::makeUnsigned(there, traits);
        } else {
            SigningApps::makeSigned(there, traits, identityFor(signer));
        }
        if (identifier.isEmpty()) {
            BundleFixture::writeInfoList(
                there, BundleFixture::infoListBytes({.version = u"0.1"_s, .build = u"1"_s}));
        }
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}});
        const QString zip = zipStaged({u"Synth.app"_s});

        const QString failure = failureOf([&] { installer().installApp(synth(), zip); });

        if (replaced) {
            QCOMPARE(failure, u"no failure"_s);
            QCOMPARE(versionOf(there), u"1.2 (10)"_s);
        } else {
            QCOMPARE(failure, u"Another program called Synth is in your Applications folder, so "
                              "Ostrel left it alone. Move or rename it, then press START again."_s);
            QCOMPARE(versionOf(there), u"0.1 (1)"_s);
            QCOMPARE(AppBundle::bundleID(there),
                     identifier.isEmpty() ? std::nullopt : std::optional(identifier));
            QCOMPARE(SigningApps::launchServicesPaths(), QStringList());
            QVERIFY(!PluginRegistry::lists(synthFx));
        }
        QCOMPARE(QDir(places.applications)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{synthPart.path});
        verifyNoStagingLeft();
    }

    void aForeignSecondTargetStopsEverything() {
        // The first part is new, a superseded bundle is there to go, and the second part's
        // place holds another vendor's program: nothing is placed and nothing removed.
        const QString old = installed(u"Old Synth.app"_s);
        SigningApps::makeSigned(old, {u"com.velkaro.oldsynth"_s, u"0.9"_s, u"1"_s},
                                identityFor(Signer::ourTeam));
        const QString foreign = installed(u"Velkaro/Synth Editor.app"_s);
        SigningApps::makeSigned(foreign, {u"com.someone.editor"_s, u"3.0"_s, u"1"_s},
                                identityFor(Signer::otherTeam));
        stage(u"Velkaro/Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        stage(u"Velkaro/Synth Editor.app"_s, {u"com.velkaro.editor"_s, u"1.2"_s, u"10"_s});
        CatalogItem item = synth();
        item.parts = QList<AppPart>{{u"Velkaro/Synth.app"_s, synthPart.bundleID},
                                    {u"Velkaro/Synth Editor.app"_s, u"com.velkaro.editor"_s}};
        item.replaces = QList<AppPart>{{u"Old Synth.app"_s, u"com.velkaro.oldsynth"_s}};

        QCOMPARE(failureOf([&] { installer().installApp(item, zipStaged({u"Velkaro"_s})); }),
                 u"Another program called Synth Editor is in your Applications folder, so Ostrel "
                 "left it alone. Move or rename it, then press START again."_s);
        QVERIFY(!existsIn(installed(u"Velkaro/Synth.app"_s)));
        QCOMPARE(versionOf(foreign), u"3.0 (1)"_s);
        QCOMPARE(versionOf(old), u"0.9 (1)"_s);
        verifyNoStagingLeft();
    }

    void removesOnlyTheBundlesItSupersedes_data() {
        QTest::addColumn<QString>("oldIdentifier");
        QTest::addColumn<Signer>("signer");
        QTest::addColumn<bool>("removed");
        QTest::addRow("absent") << QString() << Signer::ourTeam << false;
        QTest::addRow("another identifier") << u"com.someone.else"_s << Signer::ourTeam << false;
        QTest::addRow("another program of that name")
            << u"com.someone.oldsynth"_s << Signer::otherTeam << false;
        QTest::addRow("the superseded bundle")
            << u"com.velkaro.oldsynth"_s << Signer::ourTeam << true;
    }

    void removesOnlyTheBundlesItSupersedes() {
        QFETCH(QString, oldIdentifier);
        QFETCH(Signer, signer);
        QFETCH(bool, removed);
        const QString old = installed(u"Old Synth.app"_s);
        if (!oldIdentifier.isEmpty()) {
            SigningApps::makeSigned(old, {oldIdentifier, u"0.9"_s, u"1"_s}, identityFor(signer));
            ToolRunner::run(SystemTools::lsregister(), {u"-f"_s, u"-R"_s, u"-trusted"_s, old});
        }
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        CatalogItem item = synth();
        item.replaces = QList<AppPart>{{u"Old Synth.app"_s, u"com.velkaro.oldsynth"_s}};

        installer().installApp(item, zipStaged({u"Synth.app"_s}));

        QCOMPARE(existsIn(old), !oldIdentifier.isEmpty() && !removed);
        QCOMPARE(SigningApps::launchServicesPaths().contains(old),
                 !oldIdentifier.isEmpty() && !removed);
        QVERIFY(existsIn(installed()));
    }

    void neverRemovesAFolderHoldingANewBundle() {
        // The catalog names as superseded the folder the new bundle goes into; removing it
        // after placing would take the new bundle with it.
        SigningApps::makeSigned(installed(u"Velkaro"_s), {u"com.velkaro.suite"_s, u"1.0"_s, u"1"_s},
                                identityFor(Signer::ourTeam));
        stage(u"Velkaro/Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        CatalogItem item = synth();
        item.parts = QList<AppPart>{{u"Velkaro/Synth.app"_s, synthPart.bundleID}};
        item.replaces = QList<AppPart>{{u"Velkaro"_s, u"com.velkaro.suite"_s}};

        installer().installApp(item, zipStaged({u"Velkaro"_s}));

        QCOMPARE(versionOf(installed(u"Velkaro/Synth.app"_s)), u"1.2 (10)"_s);
        QCOMPARE(AppBundle::bundleID(installed(u"Velkaro"_s)), u"com.velkaro.suite"_s);
    }

    void aHangingRegistryCannotHoldTheWait() {
        // The real stand-ins, except a plugin registry that never answers a question.
        const QString helpers = path(u"helpers"_s);
        QVERIFY(QDir().mkpath(helpers));
        for (const QString& tool : {u"ditto"_s, u"lsregister"_s, u"xattr"_s}) {
            QVERIFY(QFile::link(QDir(SystemTools::helpersFolder()).filePath(tool),
                                QDir(helpers).filePath(tool)));
        }
        const QString registry = QDir(helpers).filePath(u"pluginkit"_s);
        BundleFixture::writeFile(registry,
                                 "#!/bin/sh\n[ \"$1\" = -m ] && exec sleep 600\nexit 0\n");
        QVERIFY(QFile::setPermissions(registry, QFile::permissions(registry) | QFile::ExeOwner));
        qputenv("OSTREL_TEST_HELPERS", QFile::encodeName(helpers));
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}});
        const QString zip = zipStaged({u"Synth.app"_s});

        Installer waiting = installer();
        waiting.pluginWait = {500ms, 50ms};

        QElapsedTimer clock;
        clock.start();
        const QString failure = failureOf([&] { waiting.installApp(synth(), zip); });
        const auto took = std::chrono::milliseconds(clock.elapsed());

        QCOMPARE(failure, InstallError::notListed(synth().name).errorDescription());
        // The question was cut at the wait's deadline (half a second here), not left to run
        // to the registry tool's own limit.
        QVERIFY2(took < SystemTools::timeLimit(SystemTools::pluginkit()),
                 qPrintable(QString::number(took.count())));
        QCOMPARE(versionOf(installed()), u"1.2 (10)"_s);
        verifyNoStagingLeft();
    }

    void neverRemovesABundleItJustPlaced() {
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s});
        CatalogItem item = synth();
        item.replaces = QList<AppPart>{synthPart};
        installer().installApp(item, zipStaged({u"Synth.app"_s}));
        QCOMPARE(versionOf(installed()), u"1.2 (10)"_s);
        QVERIFY(SigningApps::launchServicesPaths().contains(installed()));
    }

    void pretendPlacesRegisterNothingAndDoNotWait() {
        places.isPretend = true;
        const QString old = installed(u"Old Synth.app"_s);
        SigningApps::makeSigned(old, {u"com.velkaro.oldsynth"_s, u"0.9"_s, u"1"_s},
                                identityFor(Signer::ourTeam));
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}});
        CatalogItem item = synth();
        item.replaces = QList<AppPart>{{u"Old Synth.app"_s, u"com.velkaro.oldsynth"_s}};
        blockPluginRegistry();

        installer().installApp(item, zipStaged({u"Synth.app"_s}));

        QVERIFY(existsIn(installed()));
        QVERIFY(!existsIn(old));
        QCOMPARE(SigningApps::launchServicesPaths(), QStringList());
    }

    void waitsForAPluginListedLate() {
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}});
        const QString zip = zipStaged({u"Synth.app"_s});
        blockPluginRegistry();
        // The registry lists the plugin only some time after the installer told the system
        // about the app.
        std::atomic<std::int64_t> listedAt = -1;
        QElapsedTimer clock;
        clock.start();
        std::thread lateRegistry([&] {
            while (!SigningApps::launchServicesPaths().contains(installed()) &&
                   clock.elapsed() < 10000) {
                std::this_thread::sleep_for(20ms);
            }
            std::this_thread::sleep_for(300ms);
            unblockPluginRegistry();
            // The plugin becomes listed somewhere inside this call, and the installer may see it
            // before the call returns: its start is the earliest the installation may end.
            const std::int64_t listingStarts = clock.elapsed();
            ToolRunner::run(SystemTools::pluginkit(),
                            {u"-a"_s, installed() + u"/Contents/PlugIns/fx.appex"_s});
            listedAt = listingStarts;
        });
        const QString failure = failureOf([&] { installer().installApp(synth(), zip); });
        const std::int64_t finishedAt = clock.elapsed();
        lateRegistry.join();
        QCOMPARE(failure, u"no failure"_s);
        QVERIFY(listedAt >= 0);
        QVERIFY2(finishedAt >= listedAt, "the installation ended before the plugin was listed");
        QVERIFY(PluginRegistry::lists(synthFx));
        verifyNoStagingLeft();
    }

    void failsWhenAPluginIsNeverListed() {
        stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}});
        blockPluginRegistry();
        QCOMPARE(failureOf([&] { installer().installApp(synth(), zipStaged({u"Synth.app"_s})); }),
                 InstallError::notListed(synth().name).errorDescription());
        QCOMPARE(versionOf(installed()), u"1.2 (10)"_s);
        QVERIFY(SigningApps::launchServicesPaths().contains(installed()));
        verifyNoStagingLeft();
    }

    void refusesHostileBundles_data() {
        QTest::addColumn<Hostile>("hostile");
        QTest::addColumn<QString>("failure");
        const QString name = synth().name;
        const QString wrong = InstallError::wrongContents(name).errorDescription();
        const QString notOurs = InstallError::notOurs(name).errorDescription();
        const QString unpacked =
            InstallError::stepFailed(u"A download couldn't be unpacked. Try again."_s)
                .errorDescription();
        QTest::addRow("signed with a TLS server certificate carrying the markers")
            << Hostile::tlsServerLeaf << notOurs;
        QTest::addRow("its list nested 200,000 deep, XML") << Hostile::deepXmlList << wrong;
        QTest::addRow("its list nested 200,000 deep, binary") << Hostile::deepBinaryList << wrong;
        QTest::addRow("its list sharing arrays 40 levels down")
            << Hostile::sharedBinaryList << wrong;
        QTest::addRow("an empty folder added after signing")
            << Hostile::emptyFolderAfterSigning << notOurs;
        QTest::addRow("an executable bit dropped after signing")
            << Hostile::executableBitDroppedAfterSigning << notOurs;
        QTest::addRow("17 files named with invalid bytes beside a signed file named U+FFFD")
            << Hostile::invalidNamesBesideReplacementCharacter << unpacked;
        QTest::addRow("a link named with an invalid byte")
            << Hostile::linkNamedWithInvalidByte << unpacked;
    }

    void refusesHostileBundles() {
        QFETCH(Hostile, hostile);
        QFETCH(QString, failure);
        installOlderSynth();
        const AppTraits traits{synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}};
        const QString bundle = path(u"stage/Synth.app"_s);
        SigningApps::makeUnsigned(bundle, traits);
        const auto plant = [&](HostileLists::Kind kind) {
            HostileLists::plant(bundle, kind, synthPart.bundleID);
        };
        if (hostile == Hostile::deepXmlList) {
            plant(HostileLists::Kind::deepXml);
        } else if (hostile == Hostile::deepBinaryList) {
            plant(HostileLists::Kind::deepBinary);
        } else if (hostile == Hostile::sharedBinaryList) {
            plant(HostileLists::Kind::sharedBinary);
        } else if (hostile == Hostile::invalidNamesBesideReplacementCharacter) {
            BundleFixture::writeFile(bundle + u"/Contents/Resources/\uFFFD"_s, "signed");
        }
        SigningFixture::sign(bundle, hostile == Hostile::tlsServerLeaf
                                         ? signing.identity({SigningFixture::ourTeam(), true, true,
                                                             SigningFixture::Purpose::tlsServer})
                                         : identityFor(Signer::ourTeam));
        if (hostile == Hostile::emptyFolderAfterSigning) {
            QVERIFY(QDir().mkpath(bundle + u"/Contents/Resources/Empty"_s));
        } else if (hostile == Hostile::executableBitDroppedAfterSigning) {
            QFile::setPermissions(bundle + u"/Contents/MacOS/Synth"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
        }
        ZipFixture zip;
        zip.tree(bundle, u"Synth.app"_s);
        if (hostile == Hostile::invalidNamesBesideReplacementCharacter) {
            for (char byte = char(0x80); byte != char(0x91); ++byte) {
                zip.rawFile("Synth.app/Contents/Resources/" + QByteArray(1, byte), "unsigned");
            }
        } else if (hostile == Hostile::linkNamedWithInvalidByte) {
            zip.rawSymlink("Synth.app/Contents/\xff", u"Resources"_s);
        }
        const QString archive = path(u"app.zip"_s);
        QVERIFY(zip.write(archive));

        QCOMPARE(failureOf([&] { installer().installApp(synth(), archive); }), failure);
        verifyOlderSynthUntouched();
        QCOMPARE(QDir(places.applications).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{synthPart.path});
        QCOMPARE(SigningApps::launchServicesPaths(), QStringList());
        verifyNoStagingLeft();
    }

    // Write rights for group and others in an archive are dropped on unpacking, so a bundle
    // the maker zipped carelessly still installs, writable by its owner alone.
    void installedBundlesAreWritableByTheirOwnerAlone() {
        const QString bundle =
            stage(u"Synth.app"_s, {synthPart.bundleID, u"1.2"_s, u"10"_s, {synthFx}});
        const QFileDevice::Permissions othersWrite = QFile::WriteGroup | QFile::WriteOther;
        QStringList entries{bundle};
        QDirIterator it(bundle, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            entries.append(it.next());
        }
        for (const QString& entry : entries) {
            if (!QFileInfo(entry).isSymLink()) {
                QVERIFY(QFile::setPermissions(entry, QFile::permissions(entry) | othersWrite));
            }
        }

        QCOMPARE(failureOf([&] { installer().installApp(synth(), zipStaged({u"Synth.app"_s})); }),
                 u"no failure"_s);
        QVERIFY(installer().codeCheck.passes(installed()));
        for (const QString& entry : entries) {
            const QString placed = installed() + entry.mid(bundle.size());
            QVERIFY2(!(QFile::permissions(placed) & othersWrite), qPrintable(placed));
        }
    }

private:
    static bool existsIn(const QString& path) { return QFileInfo::exists(path); }

    // The plugin registry stand-in cannot record anything while its file is a folder.
    QString registryFile() const { return path(u"env/data/ostrel-standins/pluginkit.json"_s); }
    void blockPluginRegistry() const { QVERIFY(QDir().mkpath(registryFile() + u"/blocked"_s)); }
    void unblockPluginRegistry() const { QDir(registryFile()).removeRecursively(); }
};

OSTREL_TEST_GUILESS_MAIN(InstallAppTest)
#include "InstallAppTest.moc"
