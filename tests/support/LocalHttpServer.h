#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <optional>

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks, listening on a free port
// from construction. Each path answers with the Reply routed to it; unknown paths answer
// 404. Every answer closes its connection. It lives on the thread that made it.
//
//     LocalHttpServer server;
//     server.route("/catalog.json", LocalHttpServer::Reply::ok(bytes));
//     server.route("/old.zip", LocalHttpServer::Reply::redirect(server.url("/new.zip")));
//     server.route("/slow.zip", LocalHttpServer::Reply::ok(bytes).stallingAfter(1000));
//     QNetworkRequest request(server.url("/catalog.json"));
class LocalHttpServer : public QObject {
    Q_OBJECT

public:
    struct Reply {
        int code = 200;
        QByteArray body;
        // When set, the body is this file's content, streamed without loading it whole.
        QString file;
        // Without a length the body ends when the connection closes.
        bool sendsLength = true;
        // Sent as the Location header (for redirects).
        QByteArray location;
        // Send the headers and this many body bytes, then keep the connection open silently.
        std::optional<qint64> stallAfter;
        // Send the headers and this many body bytes, then close the connection.
        std::optional<qint64> dropAfter;
        // Wait this long before answering at all.
        int delayMs = 0;

        static Reply ok(const QByteArray& body) { return status(200, body); }
        static Reply status(int code, const QByteArray& body = {}) {
            Reply reply;
            reply.code = code;
            reply.body = body;
            return reply;
        }
        static Reply redirect(const QUrl& to, int code = 302) {
            Reply reply = status(code);
            reply.location = to.toEncoded();
            return reply;
        }
        static Reply streamed(const QString& file) {
            Reply reply;
            reply.file = file;
            return reply;
        }

        Reply withoutLength() const {
            Reply copy = *this;
            copy.sendsLength = false;
            return copy;
        }
        Reply stallingAfter(qint64 bytes) const {
            Reply copy = *this;
            copy.stallAfter = bytes;
            return copy;
        }
        Reply droppingAfter(qint64 bytes) const {
            Reply copy = *this;
            copy.dropAfter = bytes;
            return copy;
        }
        Reply delayedBy(int milliseconds) const {
            Reply copy = *this;
            copy.delayMs = milliseconds;
            return copy;
        }
    };

    explicit LocalHttpServer(QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path) const;
    void route(const QString& path, const Reply& reply);

    // Paths in the order their requests arrived.
    QStringList requests() const { return m_requests; }
    int hits(const QString& path) const { return static_cast<int>(m_requests.count(path)); }

signals:
    void requested(const QString& path);

private:
    void accept();
    void answer(class QTcpSocket* socket, const QByteArray& head);

    QTcpServer m_server;
    QHash<QString, Reply> m_routes;
    QStringList m_requests;
};
