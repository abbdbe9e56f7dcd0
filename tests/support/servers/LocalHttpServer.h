#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <memory>
#include <optional>

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks, listening on a free port
// from construction, over plain TCP or over TLS with a certificate from a LocalAuthority of
// its own. Each path answers with the Reply routed to it; unknown paths answer 404. Every
// answer closes its connection. It lives on the thread that made it.
//
//     LocalHttpServer server;              // or LocalHttpServer server(LocalHttpServer::tls);
//     TlsTrust::addRoots(server.authorityPem());   // for tls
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
        // Send body bytes without end (the body, then 'x' for ever).
        bool endless = false;
        // Send `dripBytes` body bytes every this many milliseconds.
        int dripMs = 0;
        qint64 dripBytes = 1;
        // Announce this length instead of the body's.
        std::optional<qint64> announcedLength;
        // More header lines, each "Name: value".
        QList<QByteArray> headers;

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
        Reply withoutEnd() const {
            Reply copy = withoutLength();
            copy.endless = true;
            return copy;
        }
        Reply drippingEvery(int milliseconds) const {
            Reply copy = *this;
            copy.dripMs = milliseconds;
            return copy;
        }
        // Bursts of `bytes` every `milliseconds`: a pace that stays above any rate rule while
        // the body, without end, never finishes.
        Reply pulsing(qint64 bytes, int milliseconds) const {
            Reply copy = *this;
            copy.dripMs = milliseconds;
            copy.dripBytes = bytes;
            return copy;
        }
        Reply announcing(qint64 length) const {
            Reply copy = *this;
            copy.announcedLength = length;
            return copy;
        }
        Reply withHeader(const QByteArray& line) const {
            Reply copy = *this;
            copy.headers.append(line);
            return copy;
        }
    };

    enum Transport { plain, tls };

    explicit LocalHttpServer(QObject* parent = nullptr);
    explicit LocalHttpServer(Transport transport, QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // False when the certificates could not be made or the port not opened; `problem` says why.
    bool isListening() const;
    QString problem() const { return m_problem; }
    // The authority that issued a tls server's certificate; empty for plain.
    QByteArray authorityPem() const;

    quint16 port() const { return m_server->serverPort(); }
    QUrl url(const QString& path) const;
    void route(const QString& path, const Reply& reply);

    // Paths in the order their requests arrived, and each request's head.
    QStringList requests() const { return m_requests; }
    QList<QByteArray> heads() const { return m_heads; }
    int hits(const QString& path) const { return static_cast<int>(m_requests.count(path)); }

signals:
    void requested(const QString& path);

private:
    void accept();
    void answer(class QTcpSocket* socket, const QByteArray& head);

    Transport m_transport = plain;
    std::unique_ptr<class LocalAuthority> m_authority;
    std::unique_ptr<QTcpServer> m_server;
    QString m_problem;
    QHash<QString, Reply> m_routes;
    QStringList m_requests;
    QList<QByteArray> m_heads;
};
