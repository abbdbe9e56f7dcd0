#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <platform/TlsTrust.h>

using namespace Qt::StringLiterals;

// The extra root is what lets the program reach a server whose certificate a local authority
// issued, and nothing else: before it is added such a server is refused.
class TlsTrustTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void trustsALocalAuthorityOnlyOnceAdded();

private:
    void openssl(const QStringList& arguments);
    QByteArray fetch();

    QTemporaryDir m_dir;
    QSslServer m_server;
};

void TlsTrustTest::openssl(const QStringList& arguments) {
    QProcess tool;
    tool.setWorkingDirectory(m_dir.path());
    tool.start(u"openssl"_s, arguments);
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
}

void TlsTrustTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QFile extensions(m_dir.filePath(u"ext.cnf"_s));
    QVERIFY(extensions.open(QIODevice::WriteOnly));
    extensions.write("[req]\ndistinguished_name = dn\n[dn]\n"
                     "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = keyCertSign\n"
                     "[server]\nbasicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\n"
                     "subjectAltName = IP:127.0.0.1\n");
    extensions.close();
    const QStringList ecKey = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s,
                               u"-nodes"_s};
    openssl(QStringList{u"req"_s, u"-x509"_s} + ecKey +
            QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s,
                        u"-subj"_s, u"/CN=Local Test Authority"_s, u"-config"_s, u"ext.cnf"_s,
                        u"-extensions"_s, u"ca"_s});
    openssl(QStringList{u"req"_s} + ecKey +
            QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s,
                        u"/CN=127.0.0.1"_s, u"-config"_s, u"ext.cnf"_s});
    openssl({u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s,
             u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s,
             u"-extfile"_s, u"ext.cnf"_s, u"-extensions"_s, u"server"_s});

    QFile certificate(m_dir.filePath(u"server.pem"_s));
    QFile key(m_dir.filePath(u"server.key"_s));
    QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection());
        connect(socket, &QSslSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
        });
    });
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
}

QByteArray TlsTrustTest::fetch() {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(
        QNetworkRequest(QUrl(u"https://127.0.0.1:%1/catalog.json"_s.arg(m_server.serverPort()))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(20000)) {
        return "timeout";
    }
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray("refused");
}

void TlsTrustTest::trustsALocalAuthorityOnlyOnceAdded() {
    QCOMPARE(fetch(), QByteArray("refused"));
    TlsTrust::addRoots("not a certificate");
    QCOMPARE(fetch(), QByteArray("refused"));

    QFile authority(m_dir.filePath(u"ca.pem"_s));
    QVERIFY(authority.open(QIODevice::ReadOnly));
    TlsTrust::addRoots(authority.readAll());
    QCOMPARE(fetch(), QByteArray("ok"));
}

QTEST_GUILESS_MAIN(TlsTrustTest)
#include "TlsTrustTest.moc"
