/*
 * Runs the code signing command-line tool as a separate process against small application bundles
 * built in a temporary folder, and judges it by exit code and by what it leaves in the bundle.
 * Keys and certificates come from a signing fixture and reach the tool as PEM files. Signed
 * bundles are also checked in-process through CodeSignature, so the tool's own verify mode is not
 * the only witness.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <SigningFixture.h>
#include <TestEntry.h>
#include <platform/codesign/CodeSignature.h>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders first: section(u'/', 0, -2) drops the last path component, so
// "/t/Synth.app/Contents/Info.plist" yields "/t/Synth.app/Contents". An existing file is
// truncated, which lets a test replace one it wrote earlier.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Returns the tool's exit code, or -1 if it did not start, crashed or ran past 30 seconds, so
// those cases never match the 0, 1 and 2 compared below.
int runTool(const QStringList& arguments) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(OSTREL_CODESIGN_TOOL), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return tool.exitCode();
}

} // namespace

class CodesignToolTest : public QObject {
    Q_OBJECT

private slots:
    void signsNestedCodeAndTheBundleFromFiles() {
        QTemporaryDir folder;
        const QString app = folder.path() + u"/Synth.app"_s;
        writeFile(app + u"/Contents/Info.plist"_s, "<plist/>");
        // Only the outer bundle is named on the command line, so the later check of this extension
        // shows that signing reaches nested code.
        writeFile(app + u"/Contents/PlugIns/Fx.appex/Contents/Info.plist"_s, "<plist/>");

        const SigningFixture signing;
        const SigningIdentity identity = signing.developerID(u"TEAM123456"_s);
        writeFile(folder.path() + u"/key.pem"_s, identity.privateKeyPEM);
        writeFile(folder.path() + u"/leaf.pem"_s, identity.certificatePEM);
        writeFile(folder.path() + u"/chain.pem"_s, identity.chainPEM);
        writeFile(folder.path() + u"/anchor.pem"_s, signing.anchorPEM());

        QCOMPARE(runTool({u"--key"_s, folder.path() + u"/key.pem"_s, u"--cert"_s,
                          folder.path() + u"/leaf.pem"_s, u"--chain"_s,
                          folder.path() + u"/chain.pem"_s, app}),
                 0);
        const QString requirement = SigningFixture::requirement(u"TEAM123456"_s);
        QVERIFY(CodeSignature::isValid(app, requirement, signing.anchorPEM()));
        QVERIFY(CodeSignature::isValid(app + u"/Contents/PlugIns/Fx.appex"_s, requirement,
                                       signing.anchorPEM()));

        const QStringList verify{
            u"--verify"_s,      u"--anchor"_s, folder.path() + u"/anchor.pem"_s,
            u"--requirement"_s, requirement,   app};
        QCOMPARE(runTool(verify), 0);
        // The same verify command now meets a bundle changed after signing, so the answer must
        // turn from 0 to 1.
        writeFile(app + u"/Contents/Info.plist"_s, "<plist>changed</plist>");
        QCOMPARE(runTool(verify), 1);
    }

    void refusesAKeyThatIsNotTheCertificates() {
        QTemporaryDir folder;
        const QString app = folder.path() + u"/Synth.app"_s;
        writeFile(app + u"/Contents/Info.plist"_s, "<plist/>");
        const SigningFixture signing;
        // The key belongs to identity A and the certificate to identity B, so the pair cannot
        // match.
        writeFile(folder.path() + u"/key.pem"_s, signing.adHoc(u"A"_s).privateKeyPEM);
        writeFile(folder.path() + u"/leaf.pem"_s, signing.adHoc(u"B"_s).certificatePEM);
        QCOMPARE(runTool({u"--key"_s, folder.path() + u"/key.pem"_s, u"--cert"_s,
                          folder.path() + u"/leaf.pem"_s, app}),
                 1);
        // The refusal must leave no signature folder in the bundle.
        QVERIFY(!QFile::exists(app + u"/Contents/_CodeSignature"_s));
        // A bundle path without any options gives 2, distinct from the 1 of a refused signing.
        QCOMPARE(runTool({app}), 2);
    }
};

OSTREL_TEST_GUILESS_MAIN(CodesignToolTest)
#include "CodesignToolTest.moc"
