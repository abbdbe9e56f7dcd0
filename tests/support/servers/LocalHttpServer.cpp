/*
 * Accepts connections, gathers a request's head up to the blank line, looks its path up among the
 * routes and hands the reply to a Sender, which feeds the body to the socket. All of this runs
 * from Qt signals and timers, so the server's thread needs a running event loop. A Sender is a
 * child of its socket and the socket is deleted on disconnect, so a client that leaves also ends
 * its reply.
 */
#include "LocalHttpServer.h"

#include "LocalAuthority.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <limits>
#include <memory>

namespace {

// Serves both as the largest undripped write and as the backlog above which pump waits, so an
// undripped body has roughly two chunks queued at most.
constexpr qint64 chunkSize = 256 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Sends one reply's body in chunks as the socket drains, so large files never sit in memory.
class Sender : public QObject {
public:
    Sender(QTcpSocket* socket, const LocalHttpServer::Reply& reply)
        : QObject(socket), m_socket(socket), m_reply(reply) {
        if (!reply.file.isEmpty()) {
            m_file = std::make_unique<QFile>(reply.file);
            m_file->open(QIODevice::ReadOnly);
        }
        // Tests whether a value is set, not whether it is zero: a limit of 0 sends the headers and
        // no body. stallAfter wins when both are set.
        m_limit = reply.stallAfter ? reply.stallAfter : reply.dropAfter;
        if (reply.dripMs > 0) {
            // One drip per tick, whatever the socket could take.
            m_drip.setInterval(reply.dripMs);
            connect(&m_drip, &QTimer::timeout, this, &Sender::pump);
        } else {
            connect(socket, &QTcpSocket::bytesWritten, this, &Sender::pump);
            // Over TLS a write counts as written once encrypted, not once sent: wait for the
            // encrypted bytes too, or a client that stops reading lets them pile up here.
            if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
                connect(tls, &QSslSocket::encryptedBytesWritten, this, &Sender::pump);
            }
        }
    }

    void start(const QByteArray& headers) {
        m_socket->write(headers);
        if (m_reply.dripMs > 0) {
            m_drip.start();
        } else {
            // Starts the body at once; later calls come from the socket's signals as bytes leave.
            pump();
        }
    }

private:
    qint64 bodySize() const {
        if (m_reply.endless) {
            // Large enough that pump's minimum picks stallAfter or dropAfter when one is set, and
            // otherwise never reaches the end in practice.
            return std::numeric_limits<qint64>::max();
        }
        return m_file ? m_file->size() : m_reply.body.size();
    }

    // A file continues from its own read position, a body in memory from m_sent. An endless body
    // "abc" asked for 10 bytes at the start gives "abc" and seven 'x'; once past the body, the
    // part is all 'x'.
    QByteArray bodyPart(qint64 count) {
        if (m_file) {
            return m_file->read(count);
        }
        QByteArray part = m_reply.body.mid(m_sent, count);
        if (part.size() < count && m_reply.endless) {
            part.append(QByteArray(count - part.size(), 'x'));
        }
        return part;
    }

    qint64 pending() const {
        const auto* tls = qobject_cast<const QSslSocket*>(m_socket);
        return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    }

    void pump() {
        // bytesWritten can still fire after the end, and m_done keeps that from closing the
        // connection a second time.
        if (m_done || pending() > chunkSize) {
            return;
        }
        const qint64 end = m_limit ? std::min(*m_limit, bodySize()) : bodySize();
        if (m_sent < end) {
            // Without dripping, a body of 614400 bytes goes out as 262144, 262144 and 90112.
            const qint64 count =
                std::min(m_reply.dripMs > 0 ? m_reply.dripBytes : chunkSize, end - m_sent);
            const QByteArray chunk = bodyPart(count);
            m_sent += chunk.size();
            m_socket->write(chunk);
            // The end is handled on a later call, brought about by this write's signal or the next
            // tick.
            return;
        }
        m_drip.stop();
        m_done = true;
        if (m_reply.stallAfter) {
            return; // hold the connection open until the client gives up
        }
        if (m_reply.dropAfter) {
            m_socket->abort();
            return;
        }
        // Unlike abort, this lets the queued bytes go out before the connection closes.
        m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    LocalHttpServer::Reply m_reply;
    std::unique_ptr<QFile> m_file;
    // Body bytes to send before stalling or dropping; unset means the whole body.
    std::optional<qint64> m_limit;
    QTimer m_drip;
    qint64 m_sent = 0;
    bool m_done = false;
};

} // namespace

LocalHttpServer::LocalHttpServer(QObject* parent) : LocalHttpServer(plain, parent) {}

LocalHttpServer::LocalHttpServer(Transport transport, QObject* parent)
    : QObject(parent), m_transport(transport) {
    if (transport == tls) {
        m_authority = std::make_unique<LocalAuthority>();
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(m_authority->serverConfiguration());
        m_server = std::move(server);
        m_problem = m_authority->problem();
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Announced for a TLS connection only once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &LocalHttpServer::accept);
    // Skipped when the certificates failed, so isListening stays false and the authority's message
    // is kept. No port is given, so the system picks a free one, which url reads back.
    if (m_problem.isEmpty() && !m_server->listen(QHostAddress::LocalHost)) {
        m_problem = m_server->errorString();
    }
}

// Defined here because the header only forward-declares LocalAuthority, and unique_ptr needs the
// full type to delete it.
LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::isListening() const {
    return m_server->isListening();
}

QByteArray LocalHttpServer::authorityPem() const {
    return m_authority ? m_authority->authorityPem() : QByteArray();
}

QUrl LocalHttpServer::url(const QString& path) const {
    const QString scheme = m_transport == tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(path));
}

// A second reply for the same path replaces the first. Paths are matched exactly as requested,
// query string included.
void LocalHttpServer::route(const QString& path, const Reply& reply) {
    m_routes.insert(path, reply);
}

void LocalHttpServer::accept() {
    // Takes all waiting connections, since several may be queued by the time this runs.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared by successive readyRead calls, because a head may arrive in pieces; it goes away
        // with the connection's lambda.
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            // True once the head has been cut to its blank line below, so a connection is answered
            // once.
            if (head->endsWith("\r\n\r\n")) {
                socket->readAll(); // a body after the head is not used
                return;
            }
            head->append(socket->readAll());
            if (head->contains("\r\n\r\n")) {
                head->truncate(head->indexOf("\r\n\r\n") + 4);
                answer(socket, *head);
            }
        });
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const QByteArray& head) {
    // "GET /a.zip HTTP/1.1" splits into three parts and the path is the second. A line without a
    // space gives an empty path.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
    m_requests.append(path);
    m_heads.append(head);
    // Emitted after recording and before the route lookup, so a directly connected slot already
    // sees the request in hits and can still set the route that answers it.
    emit requested(path);

    const Reply reply = m_routes.value(path, Reply::status(404, "not found"));
    QByteArray headers = "HTTP/1.1 " + QByteArray::number(reply.code) + ' ' +
                         reasonPhrase(reply.code) + "\r\nConnection: close\r\n";
    headers += "Content-Type: application/octet-stream\r\n";
    // An announced length goes out even when sendsLength is false.
    if (reply.announcedLength) {
        headers += "Content-Length: " + QByteArray::number(*reply.announcedLength) + "\r\n";
    } else if (reply.sendsLength) {
        const qint64 size = reply.file.isEmpty() ? reply.body.size() : QFile(reply.file).size();
        headers += "Content-Length: " + QByteArray::number(size) + "\r\n";
    }
    for (const QByteArray& line : reply.headers) {
        headers += line + "\r\n";
    }
    if (!reply.location.isEmpty()) {
        headers += "Location: " + reply.location + "\r\n";
    }
    headers += "\r\n";

    auto* sender = new Sender(socket, reply);
    QPointer<Sender> guard(sender);
    // Using the sender as context drops the call if the client disconnects during the delay. Even
    // a delay of 0 goes through the event loop.
    QTimer::singleShot(reply.delayMs, sender, [guard, headers] {
        if (guard) {
            guard->start(headers);
        }
    });
}
