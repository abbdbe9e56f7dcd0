/*
 * Adds root certificates parsed from PEM to Qt's process-wide default TLS configuration.
 */
#include "TlsTrust.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <ostrel/BuildSettings.h>

void TlsTrust::addRoots(const QByteArray& pem) {
    const QList<QSslCertificate> roots = QSslCertificate::fromData(pem, QSsl::Pem);
    if (roots.isEmpty()) {
        return;
    }
    // This is a copy: the added roots count only once it is set back as the default.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(roots);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TlsTrust::addBuildRoot() {
    addRoots(QByteArray(BuildSettings::extraTlsRootPEM));
}
