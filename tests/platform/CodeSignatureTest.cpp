/*
 * Builds small app bundles on disk, signs them with test identities and checks what
 * CodeSignature::isValid answers, or that CodeSigner::sign throws. checksBundles drives the
 * largest table: makeApp lays out the bundle, changeBeforeSigning prepares what the outer
 * signature will cover, the chosen identity signs, and changeAfterSigning alters the result before
 * the check. That order gives each row its meaning, since the same edit can be covered by the
 * signature or break it. Every test works in its own temporary folder, while the two
 * SigningFixture members are shared.
 */
#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <SigningFixture.h>
#include <TestEntry.h>
#include <fcntl.h>
#include <platform/codesign/CodeSignature.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString team = QStringLiteral("TEAM123456");

// The most memory this process has held so far (Linux's VmHWM).
qint64 peakMemoryBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        // Zero means the value could not be read. The caller treats it as a failure, so the memory
        // check cannot pass without a measurement.
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // The kernel reports kilobytes: "VmHWM:   2048 kB" loses its first 6 characters, is
            // trimmed to "2048 kB", and gives 2048 * 1024 = 2097152 bytes.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // The section from 0 to -2 is the path without its last part, so missing parent folders are
    // created first.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    // QVERIFY leaves the function with a bare return, which is why these helpers return void.
    // Truncating an existing file keeps its mode, so rewriting an executable changes its bytes and
    // not its permissions.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void setMode(const QString& path, mode_t mode) {
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Creates a file whose name is given as raw bytes, which need not be UTF-8.
void writeRawName(const QString& folder, const QByteArray& name) {
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    // O_EXCL makes an already existing name an error instead of opening that file. Mode 0644 gives
    // no write access to group or others, so the name is the only odd thing about the file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "unsigned", 8), ssize_t(8));
    ::close(fd);
}

// Removes such a file again: the temporary folder's own removal reads names as text and
// would leave it behind.
void removeRawName(const QString& folder, const QByteArray& name) {
    QCOMPARE(::unlink((QFile::encodeName(folder) + '/' + name).constData()), 0);
}

// Lays out a small bundle whose executable is named after the identifier and ends with it, so the
// executables of two bundles differ in content. The mode is set explicitly because a newly written
// file has no executable bit.
void makeCode(const QString& bundle, const QString& identifier) {
    writeFile(bundle + u"/Contents/Info.plist"_s,
              "<plist><dict><key>CFBundleIdentifier</key><string>" + identifier.toUtf8() +
                  "</string></dict></plist>");
    writeFile(bundle + u"/Contents/MacOS/"_s + identifier,
              QByteArray(5000, 'x') + identifier.toUtf8());
    setMode(bundle + u"/Contents/MacOS/"_s + identifier, 0755);
}

// An app with a plugin, a framework, a loose library and a link inside itself.
QString makeApp(const QString& folder) {
    const QString app = folder + u"/Synth.app"_s;
    makeCode(app, QStringLiteral("com.velkaro.synth"));
    writeFile(app + u"/Contents/Resources/Sounds/pad.wav"_s, "RIFF....WAVE");
    makeCode(app + u"/Contents/PlugIns/SynthFx.appex"_s, QStringLiteral("com.velkaro.synth.fx"));
    makeCode(app + u"/Contents/Frameworks/Engine.framework"_s,
             QStringLiteral("com.velkaro.engine"));
    writeFile(app + u"/Contents/Frameworks/libloose.dylib"_s, "library");
    // The target is relative to the link's own folder, so it resolves to Contents/Resources/Sounds
    // and stays inside the bundle. An intact app thus already contains a link that has to be
    // accepted.
    QFile::link(QStringLiteral("Resources/Sounds"), app + u"/Contents/Sounds"_s);
    return app;
}

// One alteration per table row. Both changeBeforeSigning and changeAfterSigning receive the value,
// and each passes over those it has no case for. A new value therefore needs a case in the
// function that runs at the right time, or its row tests an untouched bundle.
enum class Change {
    none,
    alterFile,
    addFile,
    removeFile,
    addEmptyPlugin,
    alterPluginThenResignOuter,
    unsignedPluginThenSignOuter,
    otherTeamPluginThenSignOuter,
    unsignedFrameworkThenSignOuter,
    editSignedList,
    addToSignatureFolder,
    linkOutOfBundleThenSign,
    absoluteLinkThenSign,
    linkOutThroughInnerLinkThenSign,
    retargetLinkAfterSigning,
    setUserIDAfterSigning,
    setGroupIDAfterSigning,
    worldWritableFileAfterSigning,
    groupWritableFolderAfterSigning,
    worldWritableBundleAfterSigning,
    emptyFolderAfterSigning,
    executableBitDroppedAfterSigning,
    executableBitAddedAfterSigning,
    invalidNamesBesideSignedReplacementCharacter,
    signedReplacementCharacterName,
    signedListIsAPipe,
    signedListIsHuge,
    signedListIsALink,
    signatureIsAPipe,
};

// Who makes the outer signature. Each value apart from ourTeam and none stands for an identity
// that differs from our team's in a single respect, while none skips the outer signing.
enum class Signer {
    ourTeam,
    otherTeam,
    adHoc,
    noLeafMarker,
    noIntermediateMarker,
    otherRoot,
    tlsServerLeaf,
    leafWithoutExtendedUsage,
    leafWithoutDigitalSignature,
    none
};

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace that holds the enums.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Signer)

class CodeSignatureTest : public QObject {
    Q_OBJECT

    SigningFixture signing;
    // A second, separate certificate root. Checks are given the anchor of the other fixture, so an
    // identity made here has the right unit and markers but chains to a root the check was not
    // given.
    SigningFixture otherRoot;

    // Maps a table value to an identity. The variants with a missing marker or an odd purpose keep
    // our team's unit, so the unit cannot be what gets them refused.
    SigningIdentity identityFor(Signer signer) const {
        switch (signer) {
        case Signer::otherTeam:
            return signing.developerID(QStringLiteral("OTHER12345"));
        case Signer::adHoc:
            return signing.adHoc(team);
        case Signer::noLeafMarker:
            // The two flags are the leaf marker and the intermediate marker, in that order; this
            // case and the next each switch one off.
            return signing.identity({team, false, true});
        case Signer::noIntermediateMarker:
            return signing.identity({team, true, false});
        case Signer::otherRoot:
            return otherRoot.developerID(team);
        case Signer::tlsServerLeaf:
            return signing.identity({team, true, true, SigningFixture::Purpose::tlsServer});
        case Signer::leafWithoutExtendedUsage:
            return signing.identity({team, true, true, SigningFixture::Purpose::noExtendedUsage});
        case Signer::leafWithoutDigitalSignature:
            return signing.identity(
                {team, true, true, SigningFixture::Purpose::keyEnciphermentOnly});
        default:
            return signing.developerID(team);
        }
    }

    // Changes made before the outer signature are signed over; the others come after it.
    // Answers how the outer signature treats the nested bundles.
    CodeSigner::Nested changeBeforeSigning(const QString& app, Change change) {
        const QString plugin = app + u"/Contents/PlugIns/SynthFx.appex"_s;
        const QString framework = app + u"/Contents/Frameworks/Engine.framework"_s;
        const SigningIdentity ours = signing.developerID(team);
        switch (change) {
        case Change::linkOutOfBundleThenSign:
            // The link sits in Contents/Resources: one ".." gives Contents, two give the bundle
            // and three give the folder that holds the bundle. It is signed along with everything
            // else, so a correct signature must not be enough to accept it.
            QFile::link(QStringLiteral("../../.."), app + u"/Contents/Resources/up"_s);
            break;
        case Change::absoluteLinkThenSign:
            QFile::link(QStringLiteral("/etc"), app + u"/Contents/Resources/etc"_s);
            break;
        case Change::linkOutThroughInnerLinkThenSign:
            // As written it stays inside; resolved, "here" is the bundle, so ".." leaves it.
            QFile::link(QStringLiteral("."), app + u"/here"_s);
            QFile::link(QStringLiteral("here/../outside"), app + u"/escape"_s);
            break;
        case Change::invalidNamesBesideSignedReplacementCharacter:
        case Change::signedReplacementCharacterName:
            // U+FFFD is a valid character and is written as proper UTF-8, so a file with this name
            // can be signed. One of the two rows leaves it at that and expects a valid bundle; the
            // other adds more files after signing.
            writeFile(app + u"/Contents/Resources/\uFFFD"_s, "signed");
            break;
        case Change::alterPluginThenResignOuter:
            // Both nested bundles are signed by hand because keepAsIs makes the outer signing
            // leave them alone. The plugin is altered between its own signature and the outer one,
            // so the outer signature covers the altered bytes and only a check of the plugin
            // itself can notice.
            SigningFixture::sign(plugin, ours);
            SigningFixture::sign(framework, ours);
            writeFile(plugin + u"/Contents/MacOS/com.velkaro.synth.fx"_s, "patched");
            return CodeSigner::Nested::keepAsIs;
        case Change::unsignedPluginThenSignOuter:
            // The framework gets a proper signature so that the unsigned plugin is the only thing
            // wrong.
            SigningFixture::sign(framework, ours);
            return CodeSigner::Nested::keepAsIs;
        case Change::otherTeamPluginThenSignOuter:
            // The plugin's signature is intact and has the same root as ours. What must be refused
            // is the unit, so the requirement has to be applied to nested bundles too.
            SigningFixture::sign(plugin, signing.developerID(QStringLiteral("OTHER12345")));
            SigningFixture::sign(framework, ours);
            return CodeSigner::Nested::keepAsIs;
        case Change::unsignedFrameworkThenSignOuter:
            SigningFixture::sign(plugin, ours);
            return CodeSigner::Nested::keepAsIs;
        default:
            break;
        }
        return CodeSigner::Nested::sign;
    }

    void changeAfterSigning(const QString& app, Change change) {
        switch (change) {
        case Change::alterFile:
            // Only the last letter changes, from E to F. The length stays at 12 bytes, so
            // comparing sizes would not notice.
            writeFile(app + u"/Contents/Resources/Sounds/pad.wav"_s, "RIFF....WAVF");
            break;
        case Change::addFile:
            writeFile(app + u"/Contents/Resources/extra.txt"_s, "more");
            break;
        case Change::removeFile:
            QVERIFY(QFile::remove(app + u"/Contents/Frameworks/libloose.dylib"_s));
            break;
        case Change::addEmptyPlugin:
            // The new plugin folder holds no file at all, so comparing lists of files would miss
            // it.
            QVERIFY(QDir().mkpath(app + u"/Contents/PlugIns/Empty.appex"_s));
            break;
        case Change::editSignedList: {
            const QString list = app + u"/Contents/_CodeSignature/CodeResources"_s;
            QFile file(list);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            // Adds one space after the quoted name, which alters the bytes of the list but not the
            // entries it holds. The text only grows, so writing it back from the start leaves no
            // old bytes at the end.
            text.replace("\"symlinks\"", "\"symlinks\" ");
            file.seek(0);
            file.write(text);
            break;
        }
        case Change::addToSignatureFolder:
            writeFile(app + u"/Contents/_CodeSignature/CodeRequirements"_s, "anything");
            break;
        case Change::retargetLinkAfterSigning:
            // The old link has to go first, as a link cannot be created over an existing name. The
            // new target still lies inside the bundle, so only a comparison with the signed target
            // can tell.
            QVERIFY(QFile::remove(app + u"/Contents/Sounds"_s));
            QVERIFY(QFile::link(QStringLiteral("Resources"), app + u"/Contents/Sounds"_s));
            break;
        case Change::setUserIDAfterSigning:
            // 0755 is the mode makeCode gave the file, so the set-user-ID bit is the only
            // difference. The content stays the same, as it does for the other mode changes below.
            setMode(app + u"/Contents/MacOS/com.velkaro.synth"_s, 04755);
            break;
        case Change::setGroupIDAfterSigning:
            setMode(app + u"/Contents/MacOS/com.velkaro.synth"_s, 02755);
            break;
        case Change::worldWritableFileAfterSigning:
            setMode(app + u"/Contents/Resources/Sounds/pad.wav"_s, 0666);
            break;
        case Change::groupWritableFolderAfterSigning:
            setMode(app + u"/Contents/Resources"_s, 0775);
            break;
        case Change::worldWritableBundleAfterSigning:
            setMode(app, 0777);
            break;
        case Change::emptyFolderAfterSigning:
            // An empty folder adds no file and alters none, so folders have to be compared as well
            // as files.
            QVERIFY(QDir().mkpath(app + u"/Contents/Resources/Empty"_s));
            break;
        case Change::executableBitDroppedAfterSigning:
            setMode(app + u"/Contents/MacOS/com.velkaro.synth"_s, 0644);
            break;
        case Change::executableBitAddedAfterSigning:
            setMode(app + u"/Contents/Resources/Sounds/pad.wav"_s, 0744);
            // 0744 gives only the owner the executable bit, which must be enough to count as a
            // change.
            break;
        case Change::signedListIsAPipe:
        case Change::signatureIsAPipe: {
            // A pipe nobody writes to: reading it would wait for good.
            const QString file = app + (change == Change::signatureIsAPipe
                                            ? u"/Contents/_CodeSignature/CodeSignature"_s
                                            : u"/Contents/_CodeSignature/CodeResources"_s);
            // mkfifo fails if the name is taken, so the regular file is removed first.
            QVERIFY(QFile::remove(file));
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
            break;
        }
        case Change::signedListIsHuge: {
            // 1.5 GB that take no room on disk: reading them whole would fill memory.
            const QString list = app + u"/Contents/_CodeSignature/CodeResources"_s;
            // truncate can also lengthen a file: the signed text stays at the front and the added
            // part reads as zeros.
            QCOMPARE(::truncate(QFile::encodeName(list).constData(), 1536LL * 1024 * 1024), 0);
            break;
        }
        case Change::signedListIsALink: {
            // The very list that was signed, reached through a link.
            const QString list = app + u"/Contents/_CodeSignature/CodeResources"_s;
            const QString moved = app + u"/../CodeResources"_s;
            // The list moves to the folder beside the app and a link takes its place. Opening the
            // old path still yields the signed bytes, so content alone gives no reason to refuse.
            QVERIFY(QFile::rename(list, moved));
            QVERIFY(QFile::link(moved, list));
            break;
        }
        case Change::invalidNamesBesideSignedReplacementCharacter:
            // Each of these bytes alone reads as U+FFFD, the name of the one signed file.
            for (char byte = char(0x80); byte != char(0x91); ++byte) {
                // The bytes run from 0x80 to 0x90, which makes 17 files. None is valid UTF-8 on
                // its own, so a check that handles names as text would take each for the signed
                // file.
                writeRawName(app + u"/Contents/Resources"_s, QByteArray(1, byte));
            }
            break;
        default:
            break;
        }
    }

private slots:
    void checksBundles_data() {
        QTest::addColumn<Signer>("signer");
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("valid");

        // The only row with our own identity and no change. It shows that the bundle is acceptable
        // to begin with; without it the rows expecting false could pass for an unrelated reason.
        QTest::addRow("intact, our team") << Signer::ourTeam << Change::none << true;
        QTest::addRow("another team") << Signer::otherTeam << Change::none << false;
        QTest::addRow("ad hoc, self-signed") << Signer::adHoc << Change::none << false;
        QTest::addRow("leaf without its marker") << Signer::noLeafMarker << Change::none << false;
        QTest::addRow("intermediate without its marker")
            << Signer::noIntermediateMarker << Change::none << false;
        QTest::addRow("chained to another root") << Signer::otherRoot << Change::none << false;
        QTest::addRow("TLS server leaf carrying the markers")
            << Signer::tlsServerLeaf << Change::none << false;
        QTest::addRow("leaf without extended key usage")
            << Signer::leafWithoutExtendedUsage << Change::none << false;
        QTest::addRow("leaf whose key usage has no digital signature")
            << Signer::leafWithoutDigitalSignature << Change::none << false;
        QTest::addRow("unsigned") << Signer::none << Change::none << false;

        QTest::addRow("a file altered after signing")
            << Signer::ourTeam << Change::alterFile << false;
        QTest::addRow("a file added after signing") << Signer::ourTeam << Change::addFile << false;
        QTest::addRow("a file removed after signing")
            << Signer::ourTeam << Change::removeFile << false;
        QTest::addRow("an empty plugin added after signing")
            << Signer::ourTeam << Change::addEmptyPlugin << false;
        QTest::addRow("the signed list edited")
            << Signer::ourTeam << Change::editSignedList << false;
        QTest::addRow("the signed list replaced by a pipe")
            << Signer::ourTeam << Change::signedListIsAPipe << false;
        QTest::addRow("the signature replaced by a pipe")
            << Signer::ourTeam << Change::signatureIsAPipe << false;
        QTest::addRow("the signed list grown to 1.5 GB of holes")
            << Signer::ourTeam << Change::signedListIsHuge << false;
        QTest::addRow("the signed list reached through a link")
            << Signer::ourTeam << Change::signedListIsALink << false;
        QTest::addRow("a stray file in the signature folder")
            << Signer::ourTeam << Change::addToSignatureFolder << false;
        QTest::addRow("a link retargeted after signing")
            << Signer::ourTeam << Change::retargetLinkAfterSigning << false;
        QTest::addRow("set-user-ID after signing")
            << Signer::ourTeam << Change::setUserIDAfterSigning << false;
        QTest::addRow("set-group-ID after signing")
            << Signer::ourTeam << Change::setGroupIDAfterSigning << false;
        QTest::addRow("a world-writable file after signing")
            << Signer::ourTeam << Change::worldWritableFileAfterSigning << false;
        QTest::addRow("a group-writable folder after signing")
            << Signer::ourTeam << Change::groupWritableFolderAfterSigning << false;
        QTest::addRow("a world-writable bundle folder after signing")
            << Signer::ourTeam << Change::worldWritableBundleAfterSigning << false;
        QTest::addRow("an empty folder added after signing")
            << Signer::ourTeam << Change::emptyFolderAfterSigning << false;
        QTest::addRow("an executable bit dropped after signing")
            << Signer::ourTeam << Change::executableBitDroppedAfterSigning << false;
        QTest::addRow("an executable bit added after signing")
            << Signer::ourTeam << Change::executableBitAddedAfterSigning << false;
        // Shows that the name itself is no ground for refusal, so the next row's false must come
        // from the added files.
        QTest::addRow("a signed file named U+FFFD")
            << Signer::ourTeam << Change::signedReplacementCharacterName << true;
        QTest::addRow("17 files named with invalid bytes beside a signed file named U+FFFD")
            << Signer::ourTeam << Change::invalidNamesBesideSignedReplacementCharacter << false;

        QTest::addRow("altered plugin inside a freshly signed app")
            << Signer::ourTeam << Change::alterPluginThenResignOuter << false;
        QTest::addRow("unsigned plugin inside a signed app")
            << Signer::ourTeam << Change::unsignedPluginThenSignOuter << false;
        QTest::addRow("plugin of another team inside a signed app")
            << Signer::ourTeam << Change::otherTeamPluginThenSignOuter << false;
        QTest::addRow("unsigned framework inside a signed app")
            << Signer::ourTeam << Change::unsignedFrameworkThenSignOuter << false;

        QTest::addRow("signed link out of the bundle")
            << Signer::ourTeam << Change::linkOutOfBundleThenSign << false;
        QTest::addRow("signed absolute link")
            << Signer::ourTeam << Change::absoluteLinkThenSign << false;
        QTest::addRow("signed link that leaves through another link")
            << Signer::ourTeam << Change::linkOutThroughInnerLinkThenSign << false;
    }

    void checksBundles() {
        QFETCH(Signer, signer);
        QFETCH(Change, change);
        QFETCH(bool, valid);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString app = makeApp(folder.path());
        // Has to run before the signing below. Its answer says whether that signing also signs the
        // nested bundles or leaves them as this step prepared them.
        const CodeSigner::Nested nested = changeBeforeSigning(app, change);
        // With no signer the nested bundles stay unsigned too, as only the outer signing would
        // have reached them.
        if (signer != Signer::none) {
            SigningFixture::sign(app, identityFor(signer), nested);
        }
        changeAfterSigning(app, change);

        QCOMPARE(
            CodeSignature::isValid(app, SigningFixture::requirement(team), signing.anchorPEM()),
            valid);
        // The answer false would also come from a check that read the whole list first, so the
        // memory peak is looked at as well.
        if (change == Change::signedListIsHuge) {
            const qint64 peak = peakMemoryBytes();
            QVERIFY2(peak > 0, "the peak memory could not be measured");
            // The peak never falls and counts whatever this process used earlier, so the limit
            // leaves room for that. At 512 MB it is still a third of the list's 1536 MB, so
            // reading the list whole would exceed it.
            QVERIFY2(peak < 512LL * 1024 * 1024, "the huge list was read");
        }
        if (change == Change::invalidNamesBesideSignedReplacementCharacter) {
            for (char byte = char(0x80); byte != char(0x91); ++byte) {
                removeRawName(app + u"/Contents/Resources"_s, QByteArray(1, byte));
            }
        }
    }

    // These conditions exist before signing and must make the signer itself give up, whereas
    // checksBundles brings similar ones in afterwards and expects the check to refuse.
    void signingRefusesWhatNoSignatureCanVouchFor_data() {
        QTest::addColumn<QString>("what");
        QTest::addRow("a set-user-ID file") << u"setuid"_s;
        QTest::addRow("a group-writable file") << u"group-writable"_s;
        QTest::addRow("a world-writable folder") << u"world-writable folder"_s;
        QTest::addRow("a file named with an invalid byte") << u"invalid name"_s;
        QTest::addRow("a link whose target holds an invalid byte") << u"invalid target"_s;
    }

    void signingRefusesWhatNoSignatureCanVouchFor() {
        QFETCH(QString, what);
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        if (what == u"setuid") {
            setMode(app + u"/Contents/MacOS/com.velkaro.synth"_s, 04755);
        } else if (what == u"group-writable") {
            setMode(app + u"/Contents/Info.plist"_s, 0664);
        } else if (what == u"world-writable folder") {
            setMode(app + u"/Contents/Resources/Sounds"_s, 0777);
        } else if (what == u"invalid name") {
            // 0xE9 opens a three-byte sequence in UTF-8 but a full stop follows, so the name is
            // not valid text. The full stop also ends the C++ hex escape, which would otherwise
            // take in further hex digits.
            writeRawName(app + u"/Contents/Resources"_s, "caf\xe9.txt");
        } else {
            // Calls symlink directly because the target is raw bytes, which a QString could not
            // carry unchanged. The link's own name is ordinary, so only the target is at fault.
            QCOMPARE(::symlink("caf\xe9", QFile::encodeName(app + u"/Contents/link"_s).constData()),
                     0);
        }
        QVERIFY_THROWS_EXCEPTION(CodeSigningError,
                                 CodeSigner::sign(app, signing.developerID(team)));
        // After the throw no signature file may be left behind that would make the app look
        // signed.
        QVERIFY(!QFile::exists(app + u"/Contents/_CodeSignature/CodeSignature"_s));
        if (what == u"invalid name") {
            removeRawName(app + u"/Contents/Resources"_s, "caf\xe9.txt");
        }
    }

    void nestedBundlesCarryTheirOwnSignature() {
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        // No third argument is passed, and the loop below relies on this one call signing the
        // plugin and the framework as well.
        SigningFixture::sign(app, signing.developerID(team));
        const QString requirement = SigningFixture::requirement(team);
        for (const QString& nested : {QStringLiteral("/Contents/PlugIns/SynthFx.appex"),
                                      QStringLiteral("/Contents/Frameworks/Engine.framework")}) {
            QVERIFY2(QFile::exists(app + nested + u"/Contents/_CodeSignature/CodeSignature"_s),
                     qPrintable(nested));
            // Each nested bundle is checked by itself, with the same requirement and anchor as the
            // app, so its signature has to stand without the outer one.
            QVERIFY(CodeSignature::isValid(app + nested, requirement, signing.anchorPEM()));
        }
    }

    // Frameworks keep their signature where their shape puts it; one signing of the app must
    // leave every level valid, and the outer list must cover the inner signature.
    void frameworksOfEveryShapeVerifyAfterOneSigning_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("signatureFolder");
        QTest::addColumn<QString>("tampered");
        QTest::addRow("versioned framework")
            << u"versioned"_s << u"/Versions/A/_CodeSignature"_s << u"/Versions/A/Engine"_s;
        QTest::addRow("shallow framework") << u"shallow"_s << u"/_CodeSignature"_s << u"/Engine"_s;
        QTest::addRow("framework with a Contents folder")
            << u"contents"_s << u"/Contents/_CodeSignature"_s << u"/Contents/MacOS/Engine"_s;
    }

    void frameworksOfEveryShapeVerifyAfterOneSigning() {
        QFETCH(QString, shape);
        QFETCH(QString, signatureFolder);
        QFETCH(QString, tampered);
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        const QString framework = app + u"/Contents/Frameworks/Engine.framework"_s;
        // makeApp always builds a framework with a Contents folder, so it is removed whole before
        // the shape under test is put in its place.
        QVERIFY(QDir(framework).removeRecursively());
        if (shape == u"versioned") {
            BundleFixture::addFramework(app, u"Engine"_s, u"com.velkaro.engine"_s);
        } else if (shape == u"shallow") {
            writeFile(framework + u"/Engine"_s, "library");
            writeFile(framework + u"/Info.plist"_s, "<plist/>");
        } else {
            // The identifier also names the executable, so passing Engine puts it at
            // Contents/MacOS/Engine, the path this shape's row alters later.
            makeCode(framework, u"Engine"_s);
        }
        CodeSigner::sign(app, signing.developerID(team));
        const QString requirement = SigningFixture::requirement(team);
        QVERIFY(QFile::exists(framework + signatureFolder + u"/CodeSignature"_s));
        QVERIFY(CodeSignature::isValid(framework, requirement, signing.anchorPEM()));
        QVERIFY(CodeSignature::isValid(app, requirement, signing.anchorPEM()));
        // The other two shapes have no Contents folder, and signing must not create one just to
        // hold the signature.
        if (shape != u"contents") {
            QVERIFY(!QFileInfo::exists(framework + u"/Contents"_s));
        }

        // Both checks passed just before, so this write is the only cause of the failures that
        // follow. The app has to fail along with the framework although nothing outside the
        // framework changed.
        writeFile(framework + tampered, "changed");
        QVERIFY(!CodeSignature::isValid(framework, requirement, signing.anchorPEM()));
        QVERIFY(!CodeSignature::isValid(app, requirement, signing.anchorPEM()));
    }

    void versionedFrameworkMustNameItsVersion_data() {
        QTest::addColumn<QByteArray>("current");
        // An empty value tells the test to leave the link out.
        QTest::addRow("no Current link") << QByteArray();
        QTest::addRow("Current names a missing version") << QByteArray("B");
        // Seen from the Versions folder, one ".." is the framework and two are the folder that
        // holds it, so the link points outside the framework.
        QTest::addRow("Current climbs out") << QByteArray("../..");
        // Starts with a version folder but goes on below it, while Current has to be the plain
        // name of a version.
        QTest::addRow("Current is a path") << QByteArray("A/Resources");
    }

    void versionedFrameworkMustNameItsVersion() {
        QFETCH(QByteArray, current);
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        const QString framework =
            BundleFixture::addFramework(app, u"Core"_s, u"com.velkaro.core"_s);
        const QByteArray link = QFile::encodeName(framework + u"/Versions/Current"_s);
        // The link made by addFramework is removed first, because symlink will not replace an
        // existing name.
        QCOMPARE(::unlink(link.constData()), 0);
        if (!current.isEmpty()) {
            QCOMPARE(::symlink(current.constData(), link.constData()), 0);
        }
        QVERIFY_THROWS_EXCEPTION(CodeSigningError,
                                 CodeSigner::sign(app, signing.developerID(team)));
        // Signing threw, so the app must not pass as signed either.
        QVERIFY(
            !CodeSignature::isValid(app, SigningFixture::requirement(team), signing.anchorPEM()));
    }

    void refusesWithoutAUsableAnchor_data() {
        QTest::addColumn<QByteArray>("anchor");
        QTest::addRow("no anchor") << QByteArray();
        QTest::addRow("not PEM") << QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n");
        // The row carries only a word, because the chain belongs to the identity that the test
        // itself creates; the test puts the real bytes in its place.
        QTest::addRow("the leaf's own intermediate is not an anchor") << QByteArray("chain");
    }

    void refusesWithoutAUsableAnchor() {
        QFETCH(QByteArray, anchor);
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        const SigningIdentity identity = signing.developerID(team);
        // The bundle is signed properly by our team, so the anchor passed to the check is all that
        // can make it fail.
        SigningFixture::sign(app, identity);
        if (anchor == "chain") {
            // The certificates that come with the signature are offered as the anchor. They belong
            // to the signer's own chain, and that must not be enough to end it.
            anchor = identity.chainPEM;
        }
        QVERIFY(!CodeSignature::isValid(app, SigningFixture::requirement(team), anchor));
    }

    void aBundleThatIsNotThereFails() {
        QTemporaryDir folder;
        // A missing bundle must give the plain answer false, like any other bundle that does not
        // check out.
        QVERIFY(!CodeSignature::isValid(folder.path() + u"/Missing.app"_s,
                                        SigningFixture::requirement(team), signing.anchorPEM()));
    }

    void theRequirementMustBeReadable() {
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        SigningFixture::sign(app, signing.developerID(team));
        // This requirement names no team and no markers, so a readable text that asks for less is
        // accepted as it stands.
        QVERIFY(CodeSignature::isValid(app, QStringLiteral("anchor apple generic"),
                                       signing.anchorPEM()));
        // Same bundle and anchor as above, and the part before "or" has just been met. The text
        // must still fail as a whole, because a part that cannot be read may not be skipped.
        QVERIFY(!CodeSignature::isValid(app, QStringLiteral("anchor apple generic or true"),
                                        signing.anchorPEM()));
    }
};

OSTREL_TEST_GUILESS_MAIN(CodeSignatureTest)
#include "CodeSignatureTest.moc"
