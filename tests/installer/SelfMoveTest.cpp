/*
 * Exercises moveToApplications, which copies the running program's bundle into the applications
 * folder, using bundles signed with identities made for the tests. init() sets up a new folder
 * with the paths in it, makeSource() builds the running program, and some tests then place
 * something at the target before the move. Refusals are compared by the text of their
 * InstallError. The disk is examined as well, so that a move which reports the right result but
 * changes the wrong files is still caught.
 */
#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <SigningApps.h>
#include <SigningFixture.h>
#include <TestEntry.h>
#include <WriteLock.h>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/proofs/CodeCheck.h>
#include <memory>

using namespace Qt::StringLiterals;
using SigningApps::AppTraits;
using SigningApps::versionOf;

namespace {

const QString ostrelID = u"com.velkaro.ostrel"_s;

// What stands at the target before the move. Each kind has to make the move fail with cantWrite
// and has to stay as it was.
enum class There { differentProgram, brokenCopy, unsignedCopy, notABundle };
// What is wrong with the running program: the first three kinds are reported as notOurs, the last
// two as wrongContents.
enum class Source { unsignedBundle, otherTeam, adHoc, noVersion, noIdentifier };

} // namespace

Q_DECLARE_METATYPE(There)
Q_DECLARE_METATYPE(Source)

class SelfMoveTest : public QObject {
    Q_OBJECT

    SigningFixture signing;
    std::unique_ptr<QTemporaryDir> root;
    // Read by installer() at each call, so a test may point it elsewhere before asking for an
    // installer.
    Places places;
    QString source;
    QString target;

    QString path(const QString& relative) const { return root->filePath(relative); }
    SigningIdentity ours() const { return signing.developerID(SigningFixture::ourTeam()); }

    // Keeps the Developer ID requirement but takes the fixture's certificate as the anchor, so
    // that bundles signed with the test identities can meet it.
    Installer installer() const {
        Installer made;
        made.places = places;
        made.codeCheck.requirement = CodeCheck::developerID();
        made.codeCheck.anchor = signing.anchorPEM();
        return made;
    }

    // The running program as it arrives from a download: signed, quarantined.
    void makeSource(const AppTraits& traits, const std::optional<SigningIdentity>& identity) {
        SigningApps::makeUnsigned(source, traits);
        // Marks the running program: bundles put at the target by the tests lack this file, so
        // finding it there shows that a copy was made. It is written before signing, since a file
        // added later would break the signature.
        BundleFixture::writeFile(source + u"/Contents/Resources/read-me.txt"_s, "hello");
        if (identity) {
            SigningFixture::sign(source, *identity);
        }
        if (!SigningApps::quarantineAll(source)) {
            QSKIP("this file system keeps no user attributes");
        }
    }

    // Returns a fixed text when nothing is thrown, so a refusal that fails to happen shows up as a
    // mismatch of texts. Exceptions of other types pass through to QTest.
    static QString failureOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const InstallError& error) {
            return error.errorDescription();
        }
        return u"no failure"_s;
    }

    void verifyNoStagingLeft() const {
        // Starts at the test's root, which holds the source and all the places, not just the
        // applications folder.
        QCOMPARE(SigningApps::stagingLeftIn(root->path()), QStringList());
    }

private slots:
    void init() {
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        SigningApps::isolateStandIns(path(u"env"_s));
        // These are only paths. The Applications folder does not exist yet, so with nothing at the
        // target the move has to create it.
        places = {path(u"Applications"_s), path(u"Packs"_s), path(u"Support"_s), false};
        source = path(u"Downloads/Ostrel.app"_s);
        target = places.applications + u"/Ostrel.app"_s;
    }

    void copiesIntoApplicationsWithoutTheQuarantineMark_data() {
        QTest::addColumn<bool>("olderCopyThere");
        QTest::addRow("nothing there yet") << false;
        QTest::addRow("an older copy there") << true;
    }

    void copiesIntoApplicationsWithoutTheQuarantineMark() {
        QFETCH(bool, olderCopyThere);
        makeSource({ostrelID, u"2.0"_s, u"20"_s}, ours());
        if (olderCopyThere) {
            // Older in both version and build, and intact, so it may be replaced.
            SigningApps::makeSigned(target, {ostrelID, u"1.9"_s, u"19"_s}, ours());
        }

        QCOMPARE(installer().moveToApplications(source), target);

        QCOMPARE(versionOf(target), u"2.0 (20)"_s);
        QVERIFY(installer().codeCheck.passes(target));
        // The version alone would not show that the program's other files came along.
        QVERIFY(QFile::exists(target + u"/Contents/Resources/read-me.txt"_s));
        QCOMPARE(SigningApps::quarantinedIn(target), QStringList());
        // The mark is taken off the copy, not off the source. That the source still has it also
        // proves there was one to remove.
        QVERIFY(!SigningApps::quarantinedIn(source).isEmpty());
        verifyNoStagingLeft();
    }

    void keepsAnEqualOrNewerCopy_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addRow("the same version and build") << u"2.0"_s << u"20"_s;
        QTest::addRow("a newer build") << u"2.0"_s << u"21"_s;
        // The version decides before the build: 2.1 with build 1 is newer than the source's 2.0
        // with build 20.
        QTest::addRow("a newer version") << u"2.1"_s << u"1"_s;
    }

    void keepsAnEqualOrNewerCopy() {
        QFETCH(QString, version);
        QFETCH(QString, build);
        makeSource({ostrelID, u"2.0"_s, u"20"_s}, ours());
        SigningApps::makeSigned(target, {ostrelID, version, build}, ours());
        const QString version0 = versionOf(target);

        // Keeping the copy is a success: the same path is returned as after copying, and nothing
        // is thrown.
        QCOMPARE(installer().moveToApplications(source), target);

        QCOMPARE(versionOf(target), version0);
        // Nothing was copied: the copy there does not carry the running program's file.
        QVERIFY(!QFile::exists(target + u"/Contents/Resources/read-me.txt"_s));
        verifyNoStagingLeft();
    }

    void neverOverwritesWhatIsNotAnIntactCopy_data() {
        QTest::addColumn<There>("there");
        QTest::addRow("a different program of the same name") << There::differentProgram;
        QTest::addRow("a copy whose signature is broken") << There::brokenCopy;
        QTest::addRow("an unsigned copy") << There::unsignedCopy;
        QTest::addRow("a folder without an information list") << There::notABundle;
    }

    void neverOverwritesWhatIsNotAnIntactCopy() {
        QFETCH(There, there);
        makeSource({ostrelID, u"2.0"_s, u"20"_s}, ours());
        // Where the target has a version it is 1.0, older than the source's 2.0, so the refusal
        // cannot come from the copy there being newer.
        switch (there) {
        case There::differentProgram:
            // Signed with our own identity, so the identifier is what sets it apart.
            SigningApps::makeSigned(target, {u"com.someone.ostrel"_s, u"1.0"_s, u"1"_s}, ours());
            break;
        case There::brokenCopy:
            SigningApps::makeSigned(target, {ostrelID, u"1.0"_s, u"1"_s}, ours());
            // Replacing the executable after signing breaks the signature, while the information
            // list still gives our identifier and an older version.
            BundleFixture::writeFile(target + u"/Contents/MacOS/Ostrel"_s, "#!/bin/sh\n");
            break;
        case There::unsignedCopy:
            SigningApps::makeUnsigned(target, {ostrelID, u"1.0"_s, u"1"_s});
            break;
        case There::notABundle:
            BundleFixture::writeFile(target + u"/notes.txt"_s, "mine");
            break;
        }
        const QString before = versionOf(target);

        // The error names the applications folder, not the bundle that is in the way.
        QCOMPARE(failureOf([&] { installer().moveToApplications(source); }),
                 InstallError::cantWrite(places.applications).errorDescription());
        QCOMPARE(versionOf(target), before);
        QVERIFY(!QFile::exists(target + u"/Contents/Resources/read-me.txt"_s));
        verifyNoStagingLeft();
    }

    void refusesARunningProgramThatIsNotOurs_data() {
        QTest::addColumn<Source>("kind");
        QTest::addColumn<bool>("notOurs"); // otherwise wrongContents
        QTest::addRow("unsigned") << Source::unsignedBundle << true;
        QTest::addRow("signed by another team") << Source::otherTeam << true;
        QTest::addRow("ad hoc") << Source::adHoc << true;
        QTest::addRow("no version") << Source::noVersion << false;
        QTest::addRow("no identifier") << Source::noIdentifier << false;
    }

    void refusesARunningProgramThatIsNotOurs() {
        QFETCH(Source, kind);
        QFETCH(bool, notOurs);
        switch (kind) {
        case Source::unsignedBundle:
            makeSource({ostrelID, u"2.0"_s, u"20"_s}, std::nullopt);
            break;
        case Source::otherTeam:
            // The same kind of identity as ours(), with a different team.
            makeSource({ostrelID, u"2.0"_s, u"20"_s}, signing.developerID(u"OTHER12345"_s));
            break;
        case Source::adHoc:
            // Carries our team, so the refusal has to come from the kind of signature.
            makeSource({ostrelID, u"2.0"_s, u"20"_s}, signing.adHoc(SigningFixture::ourTeam()));
            break;
        case Source::noVersion:
            makeSource({ostrelID, u"2.0"_s, u"20"_s}, ours());
            // The new list holds the identifier alone. Signing again afterwards makes the
            // signature fit the changed list, so the missing version is all that is wrong; the
            // next case does the same for the identifier.
            BundleFixture::writeInfoList(source, BundleFixture::infoListBytes({ostrelID}));
            SigningFixture::sign(source, ours());
            break;
        case Source::noIdentifier:
            makeSource({ostrelID, u"2.0"_s, u"20"_s}, ours());
            BundleFixture::writeInfoList(source,
                                         BundleFixture::infoListBytes({{}, u"2.0"_s, u"20"_s}));
            SigningFixture::sign(source, ours());
            break;
        }
        const QString expected =
            notOurs ? InstallError::notOurs(u"Ostrel.app"_s).errorDescription()
                    : InstallError::wrongContents(u"Ostrel.app"_s).errorDescription();
        QCOMPARE(failureOf([&] { installer().moveToApplications(source); }), expected);
        QVERIFY(!QFile::exists(target));
        verifyNoStagingLeft();
    }

    void refusesAnApplicationsFolderItCannotWrite() {
        makeSource({ostrelID, u"2.0"_s, u"20"_s}, ours());
        // Root may write where permission bits forbid it, so the folder's parent is a file.
        BundleFixture::writeFile(path(u"plain-file"_s), "not a folder");
        // A folder cannot be created below a plain file, whoever runs the test.
        places.applications = path(u"plain-file/Applications"_s);
        QCOMPARE(failureOf([&] { installer().moveToApplications(source); }),
                 InstallError::cantWrite(places.applications).errorDescription());
        verifyNoStagingLeft();
    }

    void refusesAReadOnlyApplicationsFolder() {
        makeSource({ostrelID, u"2.0"_s, u"20"_s}, ours());
        // The folder has to exist before it can be made unwritable.
        QVERIFY(QDir().mkpath(places.applications));
        // A local object, so it lasts through the move and the checks after it.
        WriteLock lock(places.applications);
        if (!lock.isLocked()) {
            QSKIP("this file system cannot make a folder unwritable");
        }
        QCOMPARE(failureOf([&] { installer().moveToApplications(source); }),
                 InstallError::cantWrite(places.applications).errorDescription());
        QVERIFY(!QFile::exists(target));
    }
};

OSTREL_TEST_GUILESS_MAIN(SelfMoveTest)
#include "SelfMoveTest.moc"
