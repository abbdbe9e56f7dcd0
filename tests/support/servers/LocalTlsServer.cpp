/*
 * Answers requests over TLS with one fixed run of bytes and then closes the connection. The
 * constructor works in order: certificates, configuration, connection handler, listening. A
 * failure at either end is left in m_problem and the server does not listen.
 */
#include "LocalTlsServer.h"

#include <QSslSocket>

using namespace Qt::StringLiterals;

LocalTlsServer::LocalTlsServer(const QByteArray& answer, QObject* parent)
    : QObject(parent), m_answer(answer) {
    if (!m_authority.isValid()) {
        m_problem = m_authority.problem();
        return;
    }
    m_server.setSslConfiguration(m_authority.serverConfiguration());
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // The cast holds because QSslServer queues QSslSocket objects.
        auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection());
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            // The request's head is all a client sends for a GET.
            if (!socket->readAll().contains("\r\n\r\n")) {
                return;
            }
            ++m_requests;
            socket->write(m_answer);
            // Closes after the queued answer has been written.
            socket->disconnectFromHost();
        });
    });
    if (!m_server.listen(QHostAddress::LocalHost)) {
        m_problem = m_server.errorString();
    }
}

QUrl LocalTlsServer::url(const QString& path) const {
    return QUrl(u"https://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
}
