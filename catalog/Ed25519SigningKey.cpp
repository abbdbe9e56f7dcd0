/*
 * Makes, loads and uses Ed25519 private keys through OpenSSL. Each way in ends at the private
 * constructor, which takes ownership of the key, so an existing object starts with a usable one.
 * Unsuitable input to the loaders gives nothing, while a failed OpenSSL operation on accepted
 * input throws.
 */
#include <catalog/Ed25519.h>
#include <catalog/Ed25519SigningKey.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdexcept>

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

// Takes ownership of `key`; copies of the object share it, and the last one frees it. Null is
// refused here, so callers can pass OpenSSL's result straight in.
Ed25519SigningKey::Ed25519SigningKey(EVP_PKEY* key) : m_key(key, &EVP_PKEY_free) {
    if (!key) {
        throw std::runtime_error("OpenSSL could not make an Ed25519 key");
    }
}

Ed25519SigningKey Ed25519SigningKey::generate() {
    return Ed25519SigningKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
}

std::optional<Ed25519SigningKey> Ed25519SigningKey::fromPem(const QByteArray& pem) {
    // The BIO reads the bytes in place without copying them, so `pem` must outlive it.
    const Bio input(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), &BIO_free);
    if (!input) {
        return std::nullopt;
    }
    EVP_PKEY* key = PEM_read_bio_PrivateKey(input.get(), nullptr, nullptr, nullptr);
    if (!key) {
        return std::nullopt;
    }
    // PEM can hold other key types, such as RSA. Nothing owns `key` yet, so it is freed by hand
    // before leaving.
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return std::nullopt;
    }
    return Ed25519SigningKey(key);
}

std::optional<Ed25519SigningKey> Ed25519SigningKey::fromSeed(const QByteArray& seed) {
    if (seed.size() != Ed25519::seedSize) {
        return std::nullopt;
    }
    return Ed25519SigningKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(seed),
                                                          static_cast<size_t>(seed.size())));
}

QByteArray Ed25519SigningKey::publicKey() const {
    QByteArray raw(Ed25519::publicKeySize, Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the bytes written; anything but 32 is an
    // error, since the buffer starts uninitialized.
    size_t length = static_cast<size_t>(raw.size());
    if (EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &length) != 1 ||
        length != static_cast<size_t>(raw.size())) {
        throw std::runtime_error("OpenSSL could not give the Ed25519 public key");
    }
    return raw;
}

QByteArray Ed25519SigningKey::sign(const QByteArray& message) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    QByteArray signature(Ed25519::signatureSize, Qt::Uninitialized);
    size_t length = static_cast<size_t>(signature.size());
    // Ed25519 takes no separate digest and signs only in one call, hence the null digest and no
    // update steps.
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       bytes(message), static_cast<size_t>(message.size())) != 1 ||
        length != static_cast<size_t>(signature.size())) {
        throw std::runtime_error("OpenSSL could not sign with the Ed25519 key");
    }
    return signature;
}

QByteArray Ed25519SigningKey::privatePem() const {
    const Bio output(BIO_new(BIO_s_mem()), &BIO_free);
    // With no cipher given, the PEM text is written unencrypted.
    if (!output || PEM_write_bio_PrivateKey(output.get(), m_key.get(), nullptr, nullptr, 0, nullptr,
                                            nullptr) != 1) {
        throw std::runtime_error("OpenSSL could not write the Ed25519 key");
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(output.get(), &data);
    // `data` points into memory the BIO owns, so the bytes are copied before `output` is freed on
    // return.
    QByteArray pem(data, static_cast<qsizetype>(length));
    return pem;
}
