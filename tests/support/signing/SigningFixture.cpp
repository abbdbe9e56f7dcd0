/*
 * Builds a small certificate hierarchy with OpenSSL and hands out signing identities as PEM text.
 * issue makes a certificate with a new P-256 key, signed either by itself or by another Issued;
 * the constructor uses it for a root and two intermediates, identity and adHoc for leaves.
 * identityOf then packs key, certificate and chain. The root is left out of the chains, so a
 * verifier has to be given it from anchorPEM.
 */
#include "SigningFixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <openssl/x509v3.h>
#include <ostrel/BuildSettings.h>
#include <stdexcept>

namespace {

QByteArray pemOf(X509* certificate) {
    OpenSsl::Bio out(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(out.get(), certificate);
    return OpenSsl::bioBytes(out.get());
}

QByteArray pemOf(EVP_PKEY* key) {
    OpenSsl::Bio out(BIO_new(BIO_s_mem()));
    // The null cipher writes the key unencrypted, so no passphrase is needed to load it.
    PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return OpenSsl::bioBytes(out.get());
}

// Turns OpenSSL's status results into exceptions; the text names the step that failed.
void require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // Tells the extension code which certificate is the issuer and which the subject; for a
    // self-signed one both are the same object.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension && X509_add_ext(certificate, extension, -1) == 1, "extension");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// A marker extension as the platform's certificates carry them: the OID with a DER NULL.
void addMarker(X509* certificate, const char* oid) {
    // The 1 accepts dotted numbers only, not OpenSSL's names for objects.
    ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
    ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
    const unsigned char derNull[] = {0x05, 0x00};
    require(object && value && ASN1_OCTET_STRING_set(value, derNull, sizeof derNull) == 1,
            "marker");
    // The 0 makes the marker non-critical, so a verifier that doesn't know the OID need not reject
    // the certificate.
    X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object, 0, value);
    require(extension && X509_add_ext(certificate, extension, -1) == 1, "marker");
    X509_EXTENSION_free(extension);
    ASN1_OCTET_STRING_free(value);
    ASN1_OBJECT_free(object);
}

void addNameEntry(X509_NAME* name, const char* field, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // The -1 and 0 append the entry as a separate part of the name, so the order of calls is the
    // order in the subject.
    require(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(utf8.constData()),
                                       int(utf8.size()), -1, 0) == 1,
            "name");
}

} // namespace

// Both intermediates are signed with m_root's key, so m_root must be declared before them in the
// class: members are initialised in declaration order.
SigningFixture::SigningFixture()
    : m_root(issue(QStringLiteral("Test Code Signing Root"), {}, true, nullptr, nullptr)),
      m_intermediate(issue(QStringLiteral("Test Developer ID Certification Authority"), {}, true,
                           intermediateMarker, &m_root)),
      m_plainIntermediate(issue(QStringLiteral("Test Plain Certification Authority"), {}, true,
                                nullptr, &m_root)) {}

QByteArray SigningFixture::anchorPEM() const {
    return pemOf(m_root.certificate.get());
}

SigningIdentity SigningFixture::developerID(const QString& team) const {
    return identity(Leaf{team});
}

SigningIdentity SigningFixture::identity(const Leaf& leaf) const {
    // Both intermediates chain to the same root, so clearing hasIntermediateMarker yields a chain
    // that is still validly signed but lacks that marker.
    const Issued& intermediate = leaf.hasIntermediateMarker ? m_intermediate : m_plainIntermediate;
    const Issued issued =
        issue(QStringLiteral("Developer ID Application: Test (%1)").arg(leaf.team), leaf.team,
              false, leaf.hasLeafMarker ? leafMarker : nullptr, &intermediate, leaf.purpose);
    return identityOf(issued, {&intermediate});
}

// Carries the team and the leaf marker like a proper leaf, but is signed with its own key and has
// an empty chain, so nothing links it to the root.
SigningIdentity SigningFixture::adHoc(const QString& team) const {
    const Issued issued =
        issue(QStringLiteral("Self Signed (%1)").arg(team), team, false, leafMarker, nullptr);
    return identityOf(issued, {});
}

// Certificate 1 is the leaf's direct issuer, hence the intermediate's marker there. The three
// values are filled in by one arg call, so a percent sign in the team is not taken for a
// placeholder.
QString SigningFixture::requirement(const QString& team) {
    return QStringLiteral("anchor apple generic and certificate 1[field.%1] and certificate "
                          "leaf[field.%2] and certificate leaf[subject.OU] = \"%3\"")
        .arg(QLatin1String(intermediateMarker), QLatin1String(leafMarker), team);
}

QString SigningFixture::ourTeam() {
    return QString::fromLatin1(BuildSettings::teamID);
}

void SigningFixture::sign(const QString& bundle, const SigningIdentity& identity,
                          CodeSigner::Nested nested) {
    try {
        CodeSigner::sign(bundle, identity, nested);
    } catch (const CodeSigningError& error) {
        // QFAIL records the failure and returns from this function alone. The calling test goes
        // on, so it has to check for the failure itself before relying on the signature.
        QFAIL(error.what());
    }
}

// Makes one key and certificate. A null issuer means self-signed; purpose is looked at only for
// leaves.
SigningFixture::Issued SigningFixture::issue(const QString& commonName, const QString& unit,
                                             bool isAuthority, const char* marker,
                                             const Issued* issuer, Purpose purpose) {
    Issued made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509* certificate = made.certificate.get();
    require(made.key && certificate, "key");
    require(X509_set_version(certificate, X509_VERSION_3) == 1, "version");
    // The shift keeps the random serial below 2^63, so its DER form needs at most 8 bytes and no
    // extra sign byte.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate),
                            QRandomGenerator::global()->generate64() >> 1);
    // Starting an hour back makes the certificate valid at once, even for a clock that runs
    // slightly behind. It ends 365 days from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 365L * 24 * 3600);
    X509_NAME* subject = X509_get_subject_name(certificate);
    addNameEntry(subject, "CN", commonName);
    if (!unit.isEmpty()) {
        addNameEntry(subject, "OU", unit);
    }
    addNameEntry(subject, "O", QStringLiteral("Ostrel Tests"));
    // A self-signed certificate copies its own subject as issuer, so the name entries above have
    // to be in place first.
    X509* issuerCertificate = issuer ? issuer->certificate.get() : certificate;
    require(X509_set_issuer_name(certificate, X509_get_subject_name(issuerCertificate)) == 1,
            "issuer");
    require(X509_set_pubkey(certificate, made.key.get()) == 1, "public key");
    if (isAuthority) {
        addExtension(certificate, issuerCertificate, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, issuerCertificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, issuerCertificate, NID_basic_constraints, "critical,CA:FALSE");
        // The variants depart from codeSigning in chosen ways: tlsServer names another extended
        // usage, noExtendedUsage leaves that extension out, and keyEnciphermentOnly keeps the
        // codeSigning usage but lacks digitalSignature.
        switch (purpose) {
        case Purpose::codeSigning:
            addExtension(certificate, issuerCertificate, NID_key_usage,
                         "critical,digitalSignature");
            addExtension(certificate, issuerCertificate, NID_ext_key_usage, "codeSigning");
            break;
        case Purpose::tlsServer:
            addExtension(certificate, issuerCertificate, NID_key_usage,
                         "critical,digitalSignature,keyEncipherment");
            addExtension(certificate, issuerCertificate, NID_ext_key_usage, "serverAuth");
            break;
        case Purpose::noExtendedUsage:
            addExtension(certificate, issuerCertificate, NID_key_usage,
                         "critical,digitalSignature");
            break;
        case Purpose::keyEnciphermentOnly:
            addExtension(certificate, issuerCertificate, NID_key_usage, "critical,keyEncipherment");
            addExtension(certificate, issuerCertificate, NID_ext_key_usage, "codeSigning");
            break;
        }
    }
    if (marker) {
        addMarker(certificate, marker);
    }
    EVP_PKEY* signingKey = issuer ? issuer->key.get() : made.key.get();
    // Comes last because the signature covers the names, key and extensions set above; a later
    // change would invalidate it. X509_sign returns the signature's size, hence the test for more
    // than 0.
    require(X509_sign(certificate, signingKey, EVP_sha256()) > 0, "sign");
    return made;
}

SigningIdentity SigningFixture::identityOf(const Issued& leaf, const QList<const Issued*>& chain) {
    SigningIdentity identity;
    identity.privateKeyPEM = pemOf(leaf.key.get());
    identity.certificatePEM = pemOf(leaf.certificate.get());
    // Appends the certificates in the order given; an empty list adds nothing.
    for (const Issued* certificate : chain) {
        identity.chainPEM += pemOf(certificate->certificate.get());
    }
    return identity;
}
