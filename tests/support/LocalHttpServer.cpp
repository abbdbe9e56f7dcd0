/*
 * Waits on each connection for a complete request head, looks up the Reply for its path and sends
 * it back through a Sender. The Sender belongs to the socket, and the socket deletes itself on
 * disconnect, so closing the connection ends both. Everything runs on the event loop of one
 * thread, and nothing here blocks.
 */
#include "LocalHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

constexpr qint64 chunkSize = 256 * 1024;

// A code not listed still gets a valid status line, since clients act on the number and not on the
// phrase.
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
        // Tests whether a limit is set, not its value: a limit of 0 sends the headers alone.
        // Stalling wins when both limits are set.
        m_limit = reply.stallAfter ? reply.stallAfter : reply.dropAfter;
        connect(socket, &QTcpSocket::bytesWritten, this, &Sender::pump);
    }

    void start(const QByteArray& headers) {
        m_socket->write(headers);
        pump();
    }

private:
    qint64 bodySize() const { return m_file ? m_file->size() : m_reply.body.size(); }

    // Queues at most one chunk per call and relies on bytesWritten to be called again. A 600 KiB
    // body goes out as 256, 256 and 88 KiB. As a call returns early with more than one chunk
    // waiting, no more than two chunks of body are ever queued.
    void pump() {
        if (m_done || m_socket->bytesToWrite() > chunkSize) {
            return;
        }
        const qint64 end = m_limit ? std::min(*m_limit, bodySize()) : bodySize();
        if (m_sent < end) {
            const qint64 count = std::min(chunkSize, end - m_sent);
            const QByteArray chunk = m_file ? m_file->read(count) : m_reply.body.mid(m_sent, count);
            m_sent += chunk.size();
            m_socket->write(chunk);
            return;
        }
        // Bytes still draining emit bytesWritten and call this again; the flag keeps the ending
        // from running twice.
        m_done = true;
        if (m_reply.stallAfter) {
            return; // hold the connection open until the client gives up
        }
        if (m_reply.dropAfter) {
            m_socket->abort();
            return;
        }
        m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    LocalHttpServer::Reply m_reply;
    std::unique_ptr<QFile> m_file;
    std::optional<qint64> m_limit;
    qint64 m_sent = 0;
    bool m_done = false;
};

} // namespace

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    m_server.listen(QHostAddress::LocalHost);
}

QUrl LocalHttpServer::url(const QString& path) const {
    // The path is filled in last, so a percent escape in it, such as %20, is not taken for a place
    // marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LocalHttpServer::route(const QString& path, const Reply& reply) {
    m_routes.insert(path, reply);
}

void LocalHttpServer::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A head may arrive in pieces, so the buffer is shared by all the readyRead calls of this
        // socket.
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            if (head->endsWith("\r\n\r\n")) {
                socket->readAll(); // a body after the head is not used
                return;
            }
            head->append(socket->readAll());
            if (head->contains("\r\n\r\n")) {
                // Cutting the head right after its blank line also marks the request as answered:
                // the check above then matches on every later read, which gives one answer per
                // connection.
                head->truncate(head->indexOf("\r\n\r\n") + 4);
                answer(socket, *head);
            }
        });
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const QByteArray& head) {
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
    // Recorded before the lookup, so requests that end in 404 count too. A directly connected slot
    // can still change the route for this very request.
    m_requests.append(path);
    emit requested(path);

    const Reply reply = m_routes.value(path, Reply::status(404, "not found"));
    QByteArray headers = "HTTP/1.1 " + QByteArray::number(reply.code) + ' ' +
                         reasonPhrase(reply.code) + "\r\nConnection: close\r\n";
    headers += "Content-Type: application/octet-stream\r\n";
    if (reply.sendsLength) {
        // The full size is announced even when the reply stalls or drops early, so the client can
        // tell that bytes are missing.
        const qint64 size = reply.file.isEmpty() ? reply.body.size() : QFile(reply.file).size();
        headers += "Content-Length: " + QByteArray::number(size) + "\r\n";
    }
    if (!reply.location.isEmpty()) {
        headers += "Location: " + reply.location + "\r\n";
    }
    headers += "\r\n";

    auto* sender = new Sender(socket, reply);
    QPointer<Sender> guard(sender);
    // If the client leaves during the delay, the Sender goes with its socket and the reply is
    // never started.
    QTimer::singleShot(reply.delayMs, sender, [guard, headers] {
        if (guard) {
            guard->start(headers);
        }
    });
}
