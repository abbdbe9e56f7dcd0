/*
 * Signs catalog bytes with a key pair generated for each object, and gives the key and signatures
 * as base64 text.
 */
#include "CatalogSigning.h"

#include <QFile>
#include <catalog/Base64.h>

CatalogSigning::CatalogSigning() : m_key(Ed25519SigningKey::generate()) {}

QString CatalogSigning::publicKey() const {
    return QString::fromLatin1(Base64::encode(m_key.publicKey()));
}

QByteArray CatalogSigning::signature(const QByteArray& json) const {
    return Base64::encode(m_key.sign(json));
}

QByteArray CatalogSigning::signatureFile(const QByteArray& json) const {
    // Added after encoding, so the line break is not part of the signed bytes.
    return signature(json) + '\n';
}

QByteArray CatalogSigning::sampleCatalog() {
    const QString path = qEnvironmentVariable("OSTREL_TEST_SOURCE_DIR") +
                         QStringLiteral("/tests/catalog/data/sample-catalog.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the process, so an unreadable file never passes as an empty catalog.
        qFatal("cannot read the sample catalog at %s", qPrintable(path));
    }
    return file.readAll();
}
