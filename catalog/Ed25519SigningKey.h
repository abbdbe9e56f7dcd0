#pragma once

#include <QByteArray>
#include <memory>
#include <openssl/types.h>
#include <optional>

// A private Ed25519 signing key. Only the maker's tool and the tests sign; the program itself
// only verifies. Failures of OpenSSL that no input can cause throw std::runtime_error.
class Ed25519SigningKey {
public:
    // A fresh random key.
    static Ed25519SigningKey generate();
    // A key in PEM form as `privatePem` writes it; nothing when the text is not an Ed25519 key.
    static std::optional<Ed25519SigningKey> fromPem(const QByteArray& pem);
    // The key whose 32-byte private seed is `seed`; nothing for another length.
    static std::optional<Ed25519SigningKey> fromSeed(const QByteArray& seed);

    // The raw 32-byte public key.
    QByteArray publicKey() const;
    // The raw 64-byte signature of `message`.
    QByteArray sign(const QByteArray& message) const;
    // The private key as PKCS#8 PEM text. This is the secret: write it only where asked.
    QByteArray privatePem() const;

private:
    explicit Ed25519SigningKey(EVP_PKEY* key);
    std::shared_ptr<EVP_PKEY> m_key;
};
