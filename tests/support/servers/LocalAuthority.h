#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

// A certificate authority made on the spot with the openssl tool, and a certificate it issued
// for 127.0.0.1, so that a test can serve real HTTPS with nothing secret in the tree. Clients
// trust the server only once `authorityPem` has been added to their roots.
class LocalAuthority {
public:
    LocalAuthority();

    // False when the certificates could not be made; `problem` says why.
    bool isValid() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    QByteArray authorityPem() const;
    // A server configuration carrying the issued certificate and its key.
    QSslConfiguration serverConfiguration() const;

private:
    bool openssl(const QStringList& arguments);
    bool makeCertificates();

    QTemporaryDir m_dir;
    QString m_problem;
};
