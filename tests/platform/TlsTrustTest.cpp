#include <LocalTlsServer.h>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <TestEntry.h>
#include <platform/process/TlsTrust.h>

using namespace Qt::StringLiterals;

// The extra root is what lets the program reach a server whose certificate a local authority
// issued, and nothing else: before it is added such a server is refused.
class TlsTrustTest : public QObject {
    Q_OBJECT

private slots:
    void trustsALocalAuthorityOnlyOnceAdded();

private:
    QByteArray fetch();

    LocalTlsServer m_server{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"};
};

QByteArray TlsTrustTest::fetch() {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(m_server.url(u"/catalog.json"_s)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(20000)) {
        return "timeout";
    }
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray("refused");
}

void TlsTrustTest::trustsALocalAuthorityOnlyOnceAdded() {
    QVERIFY2(m_server.isListening(), qPrintable(m_server.problem()));
    QCOMPARE(fetch(), QByteArray("refused"));
    TlsTrust::addRoots("not a certificate");
    QCOMPARE(fetch(), QByteArray("refused"));

    TlsTrust::addRoots(m_server.authorityPem());
    QCOMPARE(fetch(), QByteArray("ok"));
}

OSTREL_TEST_GUILESS_MAIN(TlsTrustTest)
#include "TlsTrustTest.moc"
