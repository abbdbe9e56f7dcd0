/*
 * Signs a bundle by listing its files, signing the bytes of that list with OpenSSL's CMS, and
 * writing list and signature side by side into the signature folder. Nested bundles go through the
 * same steps first, by recursion. Failures travel as CodeSigningError, which lets the signing step
 * remove its half-made folder before the error reaches the caller.
 */
#include "CodeSigner.h"

#include "CodeManifest.h"
#include "CodeSignatureLayout.h"
#include "OpenSslHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <platform/files/ReplacedFile.h>

namespace {

QString pathIn(const QString& folder, std::string_view name) {
    return folder + u'/' + QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Throws instead of returning a status, so that a failed write also reaches the cleanup in
// signOne.
void write(const QString& path, const QByteArray& bytes) {
    if (!ReplacedFile::write(QFile::encodeName(path).constData(),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        throw CodeSigningError(QStringLiteral("cannot write %1").arg(path));
    }
}

// Reads key, certificate and chain afresh from PEM for each bundle and returns the signature as
// DER. An empty chain is allowed, since the leaf may be issued by the anchor directly.
QByteArray signatureOf(const QByteArray& manifest, const SigningIdentity& identity) {
    OpenSsl::Bio keyBio = OpenSsl::readingBio(identity.privateKeyPEM);
    const OpenSsl::Key key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    OpenSsl::Bio certificateBio = OpenSsl::readingBio(identity.certificatePEM);
    const OpenSsl::Certificate certificate(
        PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    if (!key || !certificate) {
        throw CodeSigningError(QStringLiteral("the key or the certificate is not PEM"));
    }
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        throw CodeSigningError(QStringLiteral("the key does not belong to the certificate"));
    }
    const OpenSsl::CertificateStack chain = OpenSsl::certificatesFromPEM(identity.chainPEM);
    OpenSsl::Bio content = OpenSsl::readingBio(manifest);
    // CMS_DETACHED keeps the list out of the signature, and the check refuses one that is not
    // detached. CMS_BINARY stops line-ending translation, so the signature covers the exact bytes.
    // The chain travels inside, where the check finds the intermediates it needs to reach an
    // anchor.
    const OpenSsl::Cms cms(CMS_sign(certificate.get(), key.get(), chain.get(), content.get(),
                                    CMS_DETACHED | CMS_BINARY));
    OpenSsl::Bio out(BIO_new(BIO_s_mem()));
    if (!cms || !out || i2d_CMS_bio(out.get(), cms.get()) != 1) {
        throw CodeSigningError(QStringLiteral("OpenSSL could not make the signature"));
    }
    return OpenSsl::bioBytes(out.get());
}

void signOne(const QString& bundle, const SigningIdentity& identity, CodeSigner::Nested nested) {
    if (!QFileInfo(bundle).isDir()) {
        throw CodeSigningError(QStringLiteral("%1 is not a bundle folder").arg(bundle));
    }
    // Inner bundles come first because signing them changes their files, and the outer list must
    // be taken from their final state.
    if (nested == CodeSigner::Nested::sign) {
        for (const QString& inner : CodeSignatureLayout::nestedBundles(bundle)) {
            if (!QFileInfo(inner).isSymLink()) {
                signOne(inner, identity, nested);
            }
        }
    }
    const std::optional<QByteArray> relative = CodeSignatureLayout::folderOf(bundle);
    if (!relative) {
        throw CodeSigningError(
            QStringLiteral("%1 has a Versions folder whose Current link names no version folder")
                .arg(bundle));
    }
    QDir signatureFolder(bundle + u'/' + QFile::decodeName(*relative));
    // The check accepts a signature folder only with exactly its two files, so leftovers must go.
    // From here on the earlier signature is lost, even if a later step fails.
    if (signatureFolder.exists() && !signatureFolder.removeRecursively()) {
        throw CodeSigningError(QStringLiteral("cannot remove %1").arg(signatureFolder.path()));
    }
    // The folder is made before the file list is taken, so that whatever making it adds to the
    // bundle is listed too.
    if (!QDir().mkpath(signatureFolder.path())) {
        throw CodeSigningError(QStringLiteral("cannot create %1").arg(signatureFolder.path()));
    }
    // A failed signing leaves no signature folder behind, not even an empty one.
    try {
        const std::optional<CodeManifest> manifest = CodeManifest::of(bundle, *relative);
        if (!manifest) {
            throw CodeSigningError(
                QStringLiteral(
                    "%1 holds something that cannot be read, that is neither a file, a "
                    "folder nor a link, whose name is not UTF-8, or that is set-user-ID, "
                    "set-group-ID or writable by group or others")
                    .arg(bundle));
        }
        // The same bytes are signed and written, because the check verifies the signature against
        // the file as read.
        const QByteArray list = manifest->toJson();
        const QByteArray signature = signatureOf(list, identity);
        write(pathIn(signatureFolder.path(), CodeSignatureLayout::manifestName), list);
        write(pathIn(signatureFolder.path(), CodeSignatureLayout::signatureName), signature);
    } catch (const CodeSigningError&) {
        // Only this bundle's folder is removed; inner bundles signed before the failure keep their
        // new signatures.
        signatureFolder.removeRecursively();
        throw;
    }
}

} // namespace

namespace CodeSigner {

void sign(const QString& bundle, const SigningIdentity& identity, Nested nested) {
    try {
        signOne(bundle, identity, nested);
    } catch (...) {
        // Failed OpenSSL calls leave errors on this thread's queue, where later OpenSSL code could
        // take them for its own.
        ERR_clear_error();
        throw;
    }
}

} // namespace CodeSigner
