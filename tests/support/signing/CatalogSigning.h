#pragma once

#include <QByteArray>
#include <QString>
#include <catalog/Ed25519SigningKey.h>

// A catalog signer for tests: a fresh Ed25519 key pair made by OpenSSL, and signatures in
// the form a served "catalog.sig" has. Each instance has its own key.
//
//     CatalogSigning signer;
//     const QByteArray json = CatalogSigning::sampleCatalog();
//     Catalog::verified(json, signer.signatureFile(json), signer.publicKey());
class CatalogSigning {
public:
    CatalogSigning();

    // The public key as the program carries it: 44 characters of base64.
    QString publicKey() const;
    // The base64 signature of exactly `json`, without a line break.
    QByteArray signature(const QByteArray& json) const;
    // What the maker's tool writes to catalog.sig: the base64 signature and a line break.
    QByteArray signatureFile(const QByteArray& json) const;

    // The bytes of tests/catalog/data/sample-catalog.json (found through OSTREL_TEST_SOURCE_DIR,
    // which every registered test has): two apps (one with parts, replaced
    // bundles and a pack expansion), a pack, the program's own entry and an announcement.
    static QByteArray sampleCatalog();

private:
    Ed25519SigningKey m_key;
};
