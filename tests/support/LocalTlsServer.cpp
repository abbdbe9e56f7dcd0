#include "LocalTlsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

LocalTlsServer::LocalTlsServer(const QByteArray& answer, QObject* parent)
    : QObject(parent), m_answer(answer) {
    if (!m_dir.isValid() || !makeCertificates()) {
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readAll(m_dir.filePath(u"server.pem"_s))));
    // The algorithm named here must match the key type that makeCertificates() asks for, or the
    // key does not load.
    configuration.setPrivateKey(QSslKey(readAll(m_dir.filePath(u"server.key"_s)), QSsl::Ec));
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection());
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            // The request's head is all a client sends for a GET.
            if (!socket->readAll().contains("\r\n\r\n")) {
                return;
            }
            ++m_requests;
            // Sent exactly as given, so the answer must hold its own status line, headers and
            // blank line.
            socket->write(m_answer);
            // Closes only after the queued answer has been written.
            socket->disconnectFromHost();
        });
    });
    if (!m_server.listen(QHostAddress::LocalHost)) {
        m_problem = m_server.errorString();
    }
}

QByteArray LocalTlsServer::authorityPem() const {
    return readAll(m_dir.filePath(u"ca.pem"_s));
}

QUrl LocalTlsServer::url(const QString& path) const {
    return QUrl(u"https://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
}

// Runs in the temporary folder, so the arguments can use bare file names. Blocks the calling
// thread for up to a minute.
bool LocalTlsServer::openssl(const QStringList& arguments) {
    QProcess tool;
    tool.setWorkingDirectory(m_dir.path());
    tool.start(u"openssl"_s, arguments);
    // The exit code means something only after a normal exit, so that is checked first.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        m_problem = u"openssl "_s + arguments.join(u' ') + u": "_s +
                    QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    return true;
}

bool LocalTlsServer::makeCertificates() {
    QFile extensions(m_dir.filePath(u"ext.cnf"_s));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_problem = extensions.errorString();
        return false;
    }
    extensions.write("[req]\ndistinguished_name = dn\n[dn]\n"
                     "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = keyCertSign\n"
                     "[server]\nbasicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\n"
                     "subjectAltName = IP:127.0.0.1\n");
    // Closing flushes the text to disk before openssl reads it.
    extensions.close();
    // With -nodes the keys are written unencrypted, so openssl does not stop to ask for a
    // passphrase.
    const QStringList ecKey = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s,
                               u"-nodes"_s};
    // Three steps, each needing the files of the one before: a self-signed authority, a server key
    // with its signing request, and the authority's signature on that request. The first failure
    // skips the rest, so m_problem keeps its cause. Both certificates last two days.
    return openssl(QStringList{u"req"_s, u"-x509"_s} + ecKey +
                   QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s,
                               u"2"_s, u"-subj"_s, u"/CN=Local Test Authority"_s, u"-config"_s,
                               u"ext.cnf"_s, u"-extensions"_s, u"ca"_s}) &&
           openssl(QStringList{u"req"_s} + ecKey +
                   QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s,
                               u"-subj"_s, u"/CN=127.0.0.1"_s, u"-config"_s, u"ext.cnf"_s}) &&
           openssl({u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s,
                    u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s,
                    u"-days"_s, u"2"_s, u"-extfile"_s, u"ext.cnf"_s, u"-extensions"_s,
                    u"server"_s});
}
