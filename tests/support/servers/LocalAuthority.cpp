/*
 * Drives the openssl command line inside a temporary directory to make a root certificate and a
 * server certificate signed by it. The constructor does all the making, and a failing step leaves
 * its reason in m_problem, which decides isValid. The accessors read the PEM files from disk on
 * each call, so they depend on m_dir still being there.
 */
#include "LocalAuthority.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <TestFiles.h>

using namespace Qt::StringLiterals;

LocalAuthority::LocalAuthority() {
    if (!m_dir.isValid()) {
        m_problem = m_dir.errorString();
        return;
    }
    makeCertificates();
}

QByteArray LocalAuthority::authorityPem() const {
    return TestFiles::contents(m_dir.filePath(u"ca.pem"_s));
}

QSslConfiguration LocalAuthority::serverConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(
        QSslCertificate(TestFiles::contents(m_dir.filePath(u"server.pem"_s))));
    // QSslKey has to be told the algorithm; Ec matches the P-256 keys made below.
    configuration.setPrivateKey(
        QSslKey(TestFiles::contents(m_dir.filePath(u"server.key"_s)), QSsl::Ec));
    return configuration;
}

bool LocalAuthority::openssl(const QStringList& arguments) {
    QProcess tool;
    // Lets the arguments name files such as ca.key without a path.
    tool.setWorkingDirectory(m_dir.path());
    tool.start(u"openssl"_s, arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        m_problem = u"openssl "_s + arguments.join(u' ') + u": "_s +
                    QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    return true;
}

bool LocalAuthority::makeCertificates() {
    QFile extensions(m_dir.filePath(u"ext.cnf"_s));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_problem = extensions.errorString();
        return false;
    }
    extensions.write("[req]\ndistinguished_name = dn\n[dn]\n"
                     "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = keyCertSign\n"
                     "[server]\nbasicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\n"
                     "subjectAltName = IP:127.0.0.1\n");
    // Flushes the text to disk before openssl, a separate process, reads it.
    extensions.close();
    // With -nodes the keys are written unencrypted, so neither openssl nor QSslKey needs a
    // passphrase.
    const QStringList ecKey = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s,
                               u"-nodes"_s};
    // The order matters: the last command signs server.csr with ca.key, both made by the earlier
    // two. The && chain stops at the first failure, which keeps that command's message in
    // m_problem.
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
