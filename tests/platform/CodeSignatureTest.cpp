#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <SigningFixture.h>
#include <platform/CodeSignature.h>

using namespace Qt::StringLiterals;

namespace {

const QString team = QStringLiteral("TEAM123456");

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void makeCode(const QString& bundle, const QString& identifier) {
    writeFile(bundle + u"/Contents/Info.plist"_s,
              "<plist><dict><key>CFBundleIdentifier</key><string>" + identifier.toUtf8() +
                  "</string></dict></plist>");
    writeFile(bundle + u"/Contents/MacOS/"_s + identifier,
              QByteArray(5000, 'x') + identifier.toUtf8());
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
    QFile::link(QStringLiteral("Resources/Sounds"), app + u"/Contents/Sounds"_s);
    return app;
}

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
};

enum class Signer {
    ourTeam,
    otherTeam,
    adHoc,
    noLeafMarker,
    noIntermediateMarker,
    otherRoot,
    none
};

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Signer)

class CodeSignatureTest : public QObject {
    Q_OBJECT

    SigningFixture signing;
    SigningFixture otherRoot;

    SigningIdentity identityFor(Signer signer) const {
        switch (signer) {
        case Signer::otherTeam:
            return signing.developerID(QStringLiteral("OTHER12345"));
        case Signer::adHoc:
            return signing.adHoc(team);
        case Signer::noLeafMarker:
            return signing.identity({team, false, true});
        case Signer::noIntermediateMarker:
            return signing.identity({team, true, false});
        case Signer::otherRoot:
            return otherRoot.developerID(team);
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
        case Change::alterPluginThenResignOuter:
            SigningFixture::sign(plugin, ours);
            SigningFixture::sign(framework, ours);
            writeFile(plugin + u"/Contents/MacOS/com.velkaro.synth.fx"_s, "patched");
            return CodeSigner::Nested::keepAsIs;
        case Change::unsignedPluginThenSignOuter:
            SigningFixture::sign(framework, ours);
            return CodeSigner::Nested::keepAsIs;
        case Change::otherTeamPluginThenSignOuter:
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
            writeFile(app + u"/Contents/Resources/Sounds/pad.wav"_s, "RIFF....WAVF");
            break;
        case Change::addFile:
            writeFile(app + u"/Contents/Resources/extra.txt"_s, "more");
            break;
        case Change::removeFile:
            QVERIFY(QFile::remove(app + u"/Contents/Frameworks/libloose.dylib"_s));
            break;
        case Change::addEmptyPlugin:
            QVERIFY(QDir().mkpath(app + u"/Contents/PlugIns/Empty.appex"_s));
            break;
        case Change::editSignedList: {
            const QString list = app + u"/Contents/_CodeSignature/CodeResources"_s;
            QFile file(list);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            text.replace("\"symlinks\"", "\"symlinks\" ");
            file.seek(0);
            file.write(text);
            break;
        }
        case Change::addToSignatureFolder:
            writeFile(app + u"/Contents/_CodeSignature/CodeRequirements"_s, "anything");
            break;
        case Change::retargetLinkAfterSigning:
            QVERIFY(QFile::remove(app + u"/Contents/Sounds"_s));
            QVERIFY(QFile::link(QStringLiteral("Resources"), app + u"/Contents/Sounds"_s));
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

        QTest::addRow("intact, our team") << Signer::ourTeam << Change::none << true;
        QTest::addRow("another team") << Signer::otherTeam << Change::none << false;
        QTest::addRow("ad hoc, self-signed") << Signer::adHoc << Change::none << false;
        QTest::addRow("leaf without its marker") << Signer::noLeafMarker << Change::none << false;
        QTest::addRow("intermediate without its marker")
            << Signer::noIntermediateMarker << Change::none << false;
        QTest::addRow("chained to another root") << Signer::otherRoot << Change::none << false;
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
        QTest::addRow("a stray file in the signature folder")
            << Signer::ourTeam << Change::addToSignatureFolder << false;
        QTest::addRow("a link retargeted after signing")
            << Signer::ourTeam << Change::retargetLinkAfterSigning << false;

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
        const CodeSigner::Nested nested = changeBeforeSigning(app, change);
        if (signer != Signer::none) {
            SigningFixture::sign(app, identityFor(signer), nested);
        }
        changeAfterSigning(app, change);

        QCOMPARE(
            CodeSignature::isValid(app, SigningFixture::requirement(team), signing.anchorPEM()),
            valid);
    }

    void nestedBundlesCarryTheirOwnSignature() {
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        SigningFixture::sign(app, signing.developerID(team));
        const QString requirement = SigningFixture::requirement(team);
        for (const QString& nested : {QStringLiteral("/Contents/PlugIns/SynthFx.appex"),
                                      QStringLiteral("/Contents/Frameworks/Engine.framework")}) {
            QVERIFY2(QFile::exists(app + nested + u"/Contents/_CodeSignature/CodeSignature"_s),
                     qPrintable(nested));
            QVERIFY(CodeSignature::isValid(app + nested, requirement, signing.anchorPEM()));
        }
    }

    void refusesWithoutAUsableAnchor_data() {
        QTest::addColumn<QByteArray>("anchor");
        QTest::addRow("no anchor") << QByteArray();
        QTest::addRow("not PEM") << QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n");
        QTest::addRow("the leaf's own intermediate is not an anchor") << QByteArray("chain");
    }

    void refusesWithoutAUsableAnchor() {
        QFETCH(QByteArray, anchor);
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        const SigningIdentity identity = signing.developerID(team);
        SigningFixture::sign(app, identity);
        if (anchor == "chain") {
            anchor = identity.chainPEM;
        }
        QVERIFY(!CodeSignature::isValid(app, SigningFixture::requirement(team), anchor));
    }

    void aBundleThatIsNotThereFails() {
        QTemporaryDir folder;
        QVERIFY(!CodeSignature::isValid(folder.path() + u"/Missing.app"_s,
                                        SigningFixture::requirement(team), signing.anchorPEM()));
    }

    void theRequirementMustBeReadable() {
        QTemporaryDir folder;
        const QString app = makeApp(folder.path());
        SigningFixture::sign(app, signing.developerID(team));
        QVERIFY(CodeSignature::isValid(app, QStringLiteral("anchor apple generic"),
                                       signing.anchorPEM()));
        QVERIFY(!CodeSignature::isValid(app, QStringLiteral("anchor apple generic or true"),
                                        signing.anchorPEM()));
    }
};

QTEST_GUILESS_MAIN(CodeSignatureTest)
#include "CodeSignatureTest.moc"
