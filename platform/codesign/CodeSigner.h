#pragma once

// macOS: codesign(1) / SecCodeSigner (OpenSSL's CMS here).

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Who signs: a private key, its certificate and the certificates between it and the anchor,
// each as PEM text.
struct SigningIdentity {
    QByteArray privateKeyPEM;
    QByteArray certificatePEM;
    // Zero or more intermediate certificates, nearest the leaf first.
    QByteArray chainPEM;

    bool operator==(const SigningIdentity&) const = default;
};

// Signing a bundle failed; the message says why.
class CodeSigningError : public std::runtime_error {
public:
    explicit CodeSigningError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Signs bundles in the form CodeSignature checks. The program itself never signs; the maker's
// release tool and the tests do.
namespace CodeSigner {

// What happens to the nested bundles of the bundle being signed.
enum class Nested {
    // Sign each first, depth first (links to nested bundles are not followed).
    sign,
    // Leave their signatures (or their lack of one) as they are.
    keepAsIs,
};

// Signs the bundle, replacing any earlier signature of it. Throws CodeSigningError.
void sign(const QString& bundle, const SigningIdentity& identity, Nested nested = Nested::sign);

} // namespace CodeSigner
