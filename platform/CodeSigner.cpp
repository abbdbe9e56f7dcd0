/*
 * Signs a bundle from the inside out: nested bundles first when asked for, then the outer one,
 * whose list covers their finished signature files. For each bundle the old signature goes, the
 * content is listed, the JSON text of the list is signed, and both are written to the signature
 * folder. Failures found on the way are thrown as CodeSigningError and pass through `sign`, which
 * empties OpenSSL's error queue first.
 */
#include "CodeSigner.h"

#include "CodeManifest.h"
#include "CodeSignatureLayout.h"
#include "OpenSslHandles.h"
#include "ReplacedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString layoutPath(const QString& bundle, std::string_view relative) {
    return bundle + u'/' + QString::fromLatin1(relative.data(), qsizetype(relative.size()));
}

void write(const QString& path, const QByteArray& bytes) {
    if (!ReplacedFile::write(QFile::encodeName(path).constData(),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        throw CodeSigningError(QStringLiteral("cannot write %1").arg(path));
    }
}

QByteArray signatureOf(const QByteArray& manifest, const SigningIdentity& identity) {
    OpenSsl::Bio keyBio = OpenSsl::readingBio(identity.privateKeyPEM);
    const OpenSsl::Key key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    OpenSsl::Bio certificateBio = OpenSsl::readingBio(identity.certificatePEM);
    const OpenSsl::Certificate certificate(
        PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    if (!key || !certificate) {
        throw CodeSigningError(QStringLiteral("the key or the certificate is not PEM"));
    }
    // Both texts can be good PEM and still not be a pair; a signature made with another key would
    // not verify against this certificate.
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        throw CodeSigningError(QStringLiteral("the key does not belong to the certificate"));
    }
    const OpenSsl::CertificateStack chain = OpenSsl::certificatesFromPEM(identity.chainPEM);
    OpenSsl::Bio content = OpenSsl::readingBio(manifest);
    // CMS_DETACHED leaves the list out of the signature, and CMS_BINARY signs its bytes without
    // turning line ends into CRLF, so the stored list must hold exactly these bytes.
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
    if (nested == CodeSigner::Nested::sign) {
        for (const QString& inner : CodeSignatureLayout::nestedBundles(bundle)) {
            // nestedBundles also returns links to folders; passing over them keeps this loop from
            // signing through a link.
            if (!QFileInfo(inner).isSymLink()) {
                signOne(inner, identity, nested);
            }
        }
    }
    QDir signatureFolder(layoutPath(bundle, CodeSignatureLayout::folder));
    // From here to the last write the bundle has no complete signature, so a throw in between
    // leaves it unsigned.
    if (signatureFolder.exists() && !signatureFolder.removeRecursively()) {
        throw CodeSigningError(QStringLiteral("cannot remove %1").arg(signatureFolder.path()));
    }
    const std::optional<CodeManifest> manifest = CodeManifest::of(bundle);
    if (!manifest) {
        throw CodeSigningError(
            QStringLiteral("%1 holds something that cannot be read, that is neither a file, a "
                           "folder nor a link, whose name is not UTF-8, or that is set-user-ID, "
                           "set-group-ID or writable by group or others")
                .arg(bundle));
    }
    const QByteArray list = manifest->toJson();
    const QByteArray signature = signatureOf(list, identity);
    if (!QDir().mkpath(signatureFolder.path())) {
        throw CodeSigningError(QStringLiteral("cannot create %1").arg(signatureFolder.path()));
    }
    write(layoutPath(bundle, CodeSignatureLayout::manifestFile), list);
    // Written last, so a run that stops halfway leaves a list without a signature and not the
    // reverse.
    write(layoutPath(bundle, CodeSignatureLayout::signatureFile), signature);
}

} // namespace

namespace CodeSigner {

void sign(const QString& bundle, const SigningIdentity& identity, Nested nested) {
    try {
        signOne(bundle, identity, nested);
    } catch (...) {
        // The queue belongs to the thread, so entries left in it could be taken for errors of a
        // later OpenSSL call.
        ERR_clear_error();
        throw;
    }
}

} // namespace CodeSigner
