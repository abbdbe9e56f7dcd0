#pragma once

// macOS: none: the Security framework's CMSDecoder needs no such handles (OpenSSL here).

#include <QByteArray>
#include <memory>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

// Owning handles for the OpenSSL objects the code-signature layer uses, so that every early
// return frees what was made.
namespace OpenSsl {

struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct CertStackFree {
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
// A stack whose certificates belong to someone else.
struct StackOnlyFree {
    void operator()(STACK_OF(X509) * p) const { sk_X509_free(p); }
};
struct StoreFree {
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
};
struct StoreContextFree {
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
};

using Bio = std::unique_ptr<BIO, BioFree>;
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, X509Free>;
using CertificateStack = std::unique_ptr<STACK_OF(X509), CertStackFree>;
using BorrowedCertificateStack = std::unique_ptr<STACK_OF(X509), StackOnlyFree>;
using Store = std::unique_ptr<X509_STORE, StoreFree>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, StoreContextFree>;

// A read-only memory BIO over `bytes`, which must outlive it.
inline Bio readingBio(const QByteArray& bytes) {
    return Bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
}

// Everything written to a memory BIO.
inline QByteArray bioBytes(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QByteArray(data, size) : QByteArray();
}

// Every certificate in PEM text, in order; an empty stack when there is none or the text is
// not PEM.
inline CertificateStack certificatesFromPEM(const QByteArray& pem) {
    CertificateStack stack(sk_X509_new_null());
    Bio bio = readingBio(pem);
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        sk_X509_push(stack.get(), certificate);
    }
    // Running out of PEM blocks leaves an error behind that belongs to nobody.
    ERR_clear_error();
    return stack;
}

} // namespace OpenSsl
