#include "CodeSignature.h"

#include "CodeManifest.h"
#include "CodeRequirement.h"
#include "CodeSignatureLayout.h"
#include "OpenSslHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <openssl/x509v3.h>
#include <optional>
#include <platform/files/BoundedFileBytes.h>

namespace fs = std::filesystem;

namespace {

// Deeper nesting than this is not a bundle the maker ships; refusing it also ends any loop
// of links between nested bundles.
constexpr int deepestNesting = 8;

QString text(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QString pathIn(const QString& folder, std::string_view name) {
    return folder + u'/' + text(name);
}

CertificateFacts factsOf(X509* certificate) {
    CertificateFacts facts;
    for (int i = 0; i < X509_get_ext_count(certificate); ++i) {
        const ASN1_OBJECT* object = X509_EXTENSION_get_object(X509_get_ext(certificate, i));
        char oid[128];
        const int length = OBJ_obj2txt(oid, sizeof oid, object, 1);
        if (length > 0 && length < int(sizeof oid)) {
            facts.extensionOIDs.append(QString::fromLatin1(oid, length));
        }
    }
    const X509_NAME* subject = X509_get_subject_name(certificate);
    for (int i = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, -1); i >= 0;
         i = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, i)) {
        const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, i));
        unsigned char* utf8 = nullptr;
        const int length = ASN1_STRING_to_UTF8(&utf8, value);
        if (length >= 0) {
            facts.subjectOUs.append(QString::fromUtf8(reinterpret_cast<char*>(utf8), length));
        }
        OPENSSL_free(utf8);
    }
    return facts;
}

// Whether the certificate was issued for signing code: it must say so itself, with a key usage
// that allows signatures and an extended key usage of code signing. A certificate for a web
// server carrying the same markers signs nothing here.
bool allowsCodeSigning(X509* certificate) {
    const uint32_t extensions = X509_get_extension_flags(certificate);
    return (extensions & EXFLAG_KUSAGE) != 0 &&
           (X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE) != 0 &&
           (extensions & EXFLAG_XKUSAGE) != 0 &&
           (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN) != 0;
}

// The signer of a valid detached signature over `manifest`, when its chain ends in one of
// the anchor certificates.
std::optional<SignerFacts> verifiedSigner(const QByteArray& manifest, const QByteArray& signature,
                                          const QByteArray& anchorPEM) {
    OpenSsl::Bio signatureBio = OpenSsl::readingBio(signature);
    OpenSsl::Cms cms(d2i_CMS_bio(signatureBio.get(), nullptr));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed ||
        CMS_is_detached(cms.get()) != 1) {
        return std::nullopt;
    }
    OpenSsl::Bio content = OpenSsl::readingBio(manifest);
    // The chain is verified below, against the anchor alone; the leaf's purpose is checked
    // by hand, as this OpenSSL knows no code-signing purpose.
    if (CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        return std::nullopt;
    }
    const OpenSsl::BorrowedCertificateStack signers(CMS_get0_signers(cms.get()));
    if (!signers || sk_X509_num(signers.get()) != 1) {
        return std::nullopt;
    }
    X509* leaf = sk_X509_value(signers.get(), 0);
    if (!allowsCodeSigning(leaf)) {
        return std::nullopt;
    }

    const OpenSsl::CertificateStack anchors = OpenSsl::certificatesFromPEM(anchorPEM);
    OpenSsl::Store store(X509_STORE_new());
    if (!store || sk_X509_num(anchors.get()) == 0) {
        return std::nullopt;
    }
    for (int i = 0; i < sk_X509_num(anchors.get()); ++i) {
        if (X509_STORE_add_cert(store.get(), sk_X509_value(anchors.get(), i)) != 1) {
            return std::nullopt;
        }
    }
    const OpenSsl::CertificateStack carried(CMS_get1_certs(cms.get()));
    OpenSsl::StoreContext context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf, carried.get()) != 1 ||
        X509_verify_cert(context.get()) != 1) {
        return std::nullopt;
    }
    SignerFacts signer;
    signer.anchored = true;
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get());
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        signer.chain.append(factsOf(sk_X509_value(chain, i)));
    }
    return signer;
}

bool isInside(const fs::path& path, const fs::path& root) {
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != fs::path("..");
}

// A link must stay inside the bundle both as written and as the file system resolves it, so
// that neither the check nor a later reader is led to files the signature does not cover.
bool linksStayInside(const QString& bundle, const CodeManifest& manifest) {
    std::error_code error;
    const fs::path root = fs::canonical(QFile::encodeName(bundle).toStdString(), error);
    if (error) {
        return false;
    }
    for (auto it = manifest.symlinks.begin(); it != manifest.symlinks.end(); ++it) {
        const fs::path link = it.key().toStdString();
        const fs::path target = it.value().toStdString();
        if (target.empty() || target.is_absolute()) {
            return false;
        }
        const fs::path written = (link.parent_path() / target).lexically_normal();
        if (!written.empty() && *written.begin() == fs::path("..")) {
            return false;
        }
        const fs::path resolved = fs::weakly_canonical(root / link.parent_path() / target, error);
        if (error || !isInside(resolved, root)) {
            return false;
        }
    }
    return true;
}

bool check(const QString& bundle, const QString& requirement, const QByteArray& anchorPEM,
           int depth) {
    if (depth > deepestNesting || !QFileInfo(bundle).isDir()) {
        return false;
    }
    // Nested code first: an outer signature vouches for nothing inside that is not itself
    // validly signed.
    for (const QString& nested : CodeSignatureLayout::nestedBundles(bundle)) {
        if (!check(nested, requirement, anchorPEM, depth + 1)) {
            return false;
        }
    }

    const std::optional<QByteArray> relative = CodeSignatureLayout::folderOf(bundle);
    if (!relative) {
        return false;
    }
    const QDir signatureFolder(bundle + u'/' + QFile::decodeName(*relative));
    const QStringList expected{text(CodeSignatureLayout::manifestName),
                               text(CodeSignatureLayout::signatureName)};
    if (signatureFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot,
                                  QDir::Name) != expected) {
        return false;
    }
    // A pipe or a huge file planted in the signature folder must neither hold the check nor
    // fill memory: both are read only as regular files of an honest size.
    const std::optional<QByteArray> signedList =
        BoundedFile::bytesOf(pathIn(signatureFolder.path(), CodeSignatureLayout::manifestName),
                             BoundedFile::Kind::codeManifest);
    const std::optional<QByteArray> signature =
        BoundedFile::bytesOf(pathIn(signatureFolder.path(), CodeSignatureLayout::signatureName),
                             BoundedFile::Kind::codeSignature);
    if (!signedList || !signature) {
        return false;
    }
    const std::optional<SignerFacts> signer = verifiedSigner(*signedList, *signature, anchorPEM);
    if (!signer) {
        return false;
    }
    const std::optional<CodeManifest> promised = CodeManifest::read(*signedList);
    const std::optional<CodeManifest> found = CodeManifest::of(bundle, *relative);
    if (!promised || !found || *promised != *found || !linksStayInside(bundle, *found)) {
        return false;
    }
    return CodeRequirement::holds(requirement, *signer);
}

} // namespace

namespace CodeSignature {

bool isValid(const QString& bundle, const QString& requirement, const QByteArray& anchorPEM) {
    const bool valid = check(bundle, requirement, anchorPEM, 0);
    // Failed OpenSSL calls leave errors on this thread's queue; they are answered here.
    ERR_clear_error();
    return valid;
}

} // namespace CodeSignature
