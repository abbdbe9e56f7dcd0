#pragma once

#include "LocalAuthority.h"

#include <QByteArray>
#include <QSslServer>
#include <QUrl>

// An HTTPS server on 127.0.0.1 for tests, with a certificate from a LocalAuthority. Every
// request gets the same raw HTTP answer and its connection is closed. Clients trust it only
// once the authority's certificate has been added to their roots. (LocalHttpServer serves
// routes over HTTPS too; this one sends answers no well-behaved server would.)
//
//     LocalTlsServer server("HTTP/1.1 302 Found\r\nLocation: http://...\r\n\r\n");
//     TlsTrust::addRoots(server.authorityPem());
//     QNetworkRequest request(server.url("/a.zip"));
class LocalTlsServer : public QObject {
    Q_OBJECT

public:
    explicit LocalTlsServer(const QByteArray& answer, QObject* parent = nullptr);

    // False when the certificates could not be made or the port not opened; `problem` says why.
    bool isListening() const { return m_server.isListening(); }
    QString problem() const { return m_problem; }

    QByteArray authorityPem() const { return m_authority.authorityPem(); }
    QUrl url(const QString& path) const;
    int requestCount() const { return m_requests; }

private:
    LocalAuthority m_authority;
    QSslServer m_server;
    QByteArray m_answer;
    QString m_problem;
    int m_requests = 0;
};
