/*
 * Checks a signature in one pass: lengths first, then the raw key is wrapped for OpenSSL and the
 * whole message verified. Every failure, even one inside OpenSSL, comes back as false, so callers
 * cannot tell a bad signature from a failed setup.
 */
#include <catalog/Ed25519.h>
#include <memory>
#include <openssl/evp.h>

namespace Ed25519 {

bool verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message) {
    if (publicKey.size() != publicKeySize || signature.size() != signatureSize) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    static_cast<size_t>(publicKey.size())),
        &EVP_PKEY_free);
    if (!key) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a named
    // digest here.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Compared with 1 because OpenSSL may report errors as negative values, which would convert to
    // true.
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

} // namespace Ed25519
