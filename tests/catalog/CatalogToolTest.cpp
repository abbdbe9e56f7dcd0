#include "CatalogSigning.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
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

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    }

    void refusesAWrongCommandLine() {
        QFETCH(QStringList, arguments);

        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("usage:"));
    }
};

QTEST_GUILESS_MAIN(CatalogToolTest)
#include "CatalogToolTest.moc"
