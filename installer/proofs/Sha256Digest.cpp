/*
 * Wraps one OpenSSL digest context, set up by the constructor, fed by each add and closed by
 * finish, which turns the raw digest into hex.
 */
#include "Sha256Digest.h"

#include <QByteArray>
#include <installer/SystemError.h>
#include <openssl/evp.h>

struct Sha256Digest::Context {
    EVP_MD_CTX* evp = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(evp); }
};

Sha256Digest::Sha256Digest() : m_context(std::make_unique<Context>()) {
    if (!m_context->evp || EVP_DigestInit_ex(m_context->evp, EVP_sha256(), nullptr) != 1) {
        throw SystemError(QStringLiteral("SHA-256 is not available"));
    }
}

// Defined here because destroying the pointer needs the complete Context.
Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::add(const char* data, qint64 size) {
    EVP_DigestUpdate(m_context->evp, data, static_cast<std::size_t>(size));
}

QString Sha256Digest::finish() {
    // Sized for the library's longest digest; SHA-256 fills 32 bytes, giving 64 hex characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->evp, digest, &length);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}
