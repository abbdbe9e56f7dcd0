#include "CatalogSigning.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <catalog/Catalog.h>
#include <catalog/CatalogError.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(OSTREL_CATALOG_TOOL), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("ostrel-catalog did not finish");
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

using TestFiles::contents;

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

} // namespace

// The maker's tool, run as a real child process.
class CatalogToolTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    QString path(const QString& name) const { return m_folder.filePath(name); }

private slots:
    void keygenWritesAPrivateFileAndPrintsOnlyThePublicKey() {
        const Run run = runTool({u"keygen"_s, u"--private-key"_s, path(u"key.pem"_s)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.size(), 45);
        QVERIFY(run.out.endsWith("=\n"));
        QVERIFY(run.err.isEmpty());

        const QByteArray pem = contents(path(u"key.pem"_s));
        QVERIFY(pem.startsWith("-----BEGIN PRIVATE KEY-----"));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path(u"key.pem"_s)).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, 0600u);

        const Run pubkey = runTool({u"pubkey"_s, u"--private-key"_s, path(u"key.pem"_s)});
        QCOMPARE(pubkey.exitCode, 0);
        QCOMPARE(pubkey.out, run.out);
    }

    void keygenNeverReplacesAKey() {
        write(path(u"kept.pem"_s), "an earlier key");
        const Run run = runTool({u"keygen"_s, u"--private-key"_s, path(u"kept.pem"_s)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(contents(path(u"kept.pem"_s)), QByteArray("an earlier key"));
    }

    void signsBesideTheCatalogAndVerifies() {
        QVERIFY(QDir(m_folder.path()).mkpath(u"site"_s));
        const QString catalogPath = path(u"site/products.json"_s);
        const QByteArray catalog = CatalogSigning::sampleCatalog();
        write(catalogPath, catalog);
        const QString key = QString::fromLatin1(
            runTool({u"keygen"_s, u"--private-key"_s, path(u"signer.pem"_s)}).out.trimmed());

        const Run sign =
            runTool({u"sign"_s, u"--private-key"_s, path(u"signer.pem"_s), catalogPath});
        QCOMPARE(sign.exitCode, 0);
        QVERIFY(!sign.out.contains("PRIVATE"));
        const QByteArray signature = contents(path(u"site/catalog.sig"_s));
        QVERIFY(signature.endsWith("==\n"));
        QCOMPARE(Catalog::verified(catalog, signature, key).products.size(), 3);

        const Run verify = runTool(
            {u"verify"_s, u"--public-key"_s, key, catalogPath, path(u"site/catalog.sig"_s)});
        QCOMPARE(verify.exitCode, 0);
        QCOMPARE(verify.out, QByteArray("verified\n"));

        write(catalogPath, catalog + '\n');
        const Run tampered = runTool(
            {u"verify"_s, u"--public-key"_s, key, catalogPath, path(u"site/catalog.sig"_s)});
        QVERIFY(tampered.exitCode != 0);
        QVERIFY(tampered.out.isEmpty());
        QCOMPARE(QString::fromUtf8(tampered.err.trimmed()),
                 CatalogError::badSignature().errorDescription());
    }

    void verifyReportsAnUnreadableSignedCatalog() {
        CatalogSigning signer;
        write(path(u"empty.json"_s), "{}");
        write(path(u"empty.sig"_s), signer.signatureFile("{}"));
        const Run run = runTool({u"verify"_s, u"--public-key"_s, signer.publicKey(),
                                 path(u"empty.json"_s), path(u"empty.sig"_s)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("cannot be read"));
    }

    // Entries the program's reader leaves out: signing refuses them unless told to sign all
    // the same, and verifying reports them and fails, each with what is wrong.
    void reportsWhatTheProgramWouldDrop_data() {
        QTest::addColumn<QByteArray>("catalog");
        // What the tool must tell, one line per dropped entry; none: the catalog is whole.
        QTest::addColumn<QStringList>("dropped");

        const auto item = [](const char* id, const QByteArray& changes = {}) {
            return QByteArray("{\"id\": \"") + id +
                   "\", \"name\": \"N\", \"kind\": \"app\", \"summary\": \"S\", \"version\": "
                   "\"1.0\","
                   " \"build\": 3, \"file\": {\"url\": \"https://x/a.zip\", \"sha256\": \"ab\","
                   " \"size\": 1500000}" +
                   changes + "}";
        };
        const auto products = [](const QByteArray& list, const QByteArray& more = {}) {
            return "{\"products\": [" + list + "]" + more + "}";
        };

        QTest::addRow("nothing dropped") << products(item("synth")) << QStringList();
        QTest::addRow("a build in quotes")
            << products(item("synth").replace("\"build\": 3", "\"build\": \"3\""))
            << QStringList{
                   u"product \"synth\": \"build\" is not a number (a number in quotes is text)"_s};
        QTest::addRow("a size with an exponent")
            << products(item("pads").replace("1500000", "1.5e6"))
            << QStringList{u"product \"pads\": \"file\": \"size\" is not a whole number written "
                           u"without a fraction or an exponent"_s};
        QTest::addRow("a kind that is neither")
            << products(item("synth").replace("\"app\"", "\"plugin\""))
            << QStringList{u"product \"synth\": \"kind\" is neither \"app\" nor \"pack\""_s};
        QTest::addRow("a product without an id, after a good one")
            << products(item("synth") + ", " + item("x").replace("\"id\": \"x\", ", ""))
            << QStringList{u"product 2: \"id\" is missing"_s};
        QTest::addRow("an expansion without a summary, in a good product")
            << products(item("synth", ", \"expansions\": [" +
                                          item("fx").replace("\"summary\": \"S\", ", "") + "]"))
            << QStringList{u"product \"synth\", expansion \"fx\": \"summary\" is missing"_s};
        QTest::addRow("a part that is not an object")
            << products(item(
                   "synth", ", \"parts\": [{\"path\": \"A.app\", \"bundleID\": \"a\"}, \"B.app\"]"))
            << QStringList{u"product \"synth\": \"parts\": entry 2: it is not an object"_s};
        QTest::addRow("the own entry and an announcement")
            << products(
                   item("synth"),
                   ", \"ostrel\": " + item("ostrel").replace("\"build\": 3", "\"build\": 2.0") +
                       ", \"coming\": [{\"id\": \"c\", \"name\": \"C\"}]")
            << QStringList{u"the program's own entry (\"ostrel\"): \"build\" is not a whole "
                           u"number written without a fraction or an exponent"_s,
                           u"announcement \"c\": \"summary\" is missing"_s};
        QTest::addRow("a publication time in quotes")
            << products(item("synth"), ", \"published\": \"1700000000\"")
            << QStringList{u"the top level: \"published\" is not a number (a number in "
                           u"quotes is text)"_s};
        QTest::addRow("two products dropped")
            << products(item("a").replace("\"build\": 3", "\"build\": \"3\"") + ", " +
                        item("b").replace("1500000", "1.5e6"))
            << QStringList{
                   u"product \"a\": \"build\" is not a number (a number in quotes is text)"_s,
                   u"product \"b\": \"file\": \"size\" is not a whole number written without a "
                   u"fraction or an exponent"_s};
    }

    void reportsWhatTheProgramWouldDrop() {
        QFETCH(QByteArray, catalog);
        QFETCH(QStringList, dropped);
        QTemporaryDir folder;
        const QString catalogPath = folder.filePath(u"catalog.json"_s);
        const QString signaturePath = folder.filePath(u"catalog.sig"_s);
        const QString keyPath = folder.filePath(u"key.pem"_s);
        write(catalogPath, catalog);
        const QString key =
            QString::fromLatin1(runTool({u"keygen"_s, u"--private-key"_s, keyPath}).out.trimmed());
        const auto told = [&](const Run& run) {
            const QStringList lines = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
            QStringList entries;
            for (const QString& line : lines) {
                if (line.startsWith(u"  "_s)) {
                    entries.append(line.mid(2));
                }
            }
            return entries;
        };

        const Run sign = runTool({u"sign"_s, u"--private-key"_s, keyPath, catalogPath});
        QCOMPARE(told(sign), dropped);
        QCOMPARE(sign.exitCode, dropped.isEmpty() ? 0 : 1);
        QCOMPARE(QFile::exists(signaturePath), dropped.isEmpty());

        const Run allowed =
            runTool({u"sign"_s, u"--private-key"_s, keyPath, u"--allow-dropped"_s, catalogPath});
        QCOMPARE(allowed.exitCode, 0);
        QCOMPARE(told(allowed), dropped);
        QVERIFY(QFile::exists(signaturePath));

        const Run verify =
            runTool({u"verify"_s, u"--public-key"_s, key, catalogPath, signaturePath});
        QCOMPARE(told(verify), dropped);
        QCOMPARE(verify.exitCode, dropped.isEmpty() ? 0 : 1);
        QCOMPARE(verify.out, dropped.isEmpty() ? QByteArray("verified\n") : QByteArray());
    }

    void refusesAWrongCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");

        QTest::addRow("nothing") << QStringList{};
        QTest::addRow("unknown command") << QStringList{u"export"_s, u"--private-key"_s, u"k"_s};
        QTest::addRow("keygen without a file") << QStringList{u"keygen"_s, u"--private-key"_s};
        QTest::addRow("sign without a catalog")
            << QStringList{u"sign"_s, u"--private-key"_s, u"k"_s};
        QTest::addRow("verify with a private key")
            << QStringList{u"verify"_s, u"--private-key"_s, u"k"_s, u"a"_s, u"b"_s};
        QTest::addRow("unknown option")
            << QStringList{u"pubkey"_s, u"--private-key"_s, u"k"_s, u"--print-private"_s};
        QTest::addRow("verify told to allow dropped entries") << QStringList{
            u"verify"_s, u"--public-key"_s, u"k"_s, u"--allow-dropped"_s, u"a"_s, u"b"_s};
    }

    void refusesAWrongCommandLine() {
        QFETCH(QStringList, arguments);

        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("usage:"));
    }
};

OSTREL_TEST_GUILESS_MAIN(CatalogToolTest)
#include "CatalogToolTest.moc"
