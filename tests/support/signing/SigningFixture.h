#pragma once

#include <QByteArray>
#include <QString>
#include <platform/codesign/CodeSigner.h>
#include <platform/codesign/OpenSslHandles.h>

// Certificates and signatures for tests, made on the fly with OpenSSL; no key is ever written
// to the source tree. One fixture holds a root (the anchor tests hand to the check) and a
// Developer ID intermediate below it; identities for any team are issued from there.
class SigningFixture {
public:
    // The markers a real Developer ID chain carries.
    static constexpr char intermediateMarker[] = "1.2.840.113635.100.6.2.6";
    static constexpr char leafMarker[] = "1.2.840.113635.100.6.1.13";

    // What a leaf certificate was issued for, as its key usages say.
    enum class Purpose {
        // Digital signatures, extended key usage code signing: what the check asks for.
        codeSigning,
        // A web server's certificate: key encipherment too, extended key usage server auth.
        tlsServer,
        // Digital signatures, but no extended key usage at all.
        noExtendedUsage,
        // Code signing as extended key usage, but a key usage without digital signatures.
        keyEnciphermentOnly,
    };

    // What an issued leaf looks like.
    struct Leaf {
        QString team;
        bool hasLeafMarker = true;
        // Issue from an intermediate that lacks its marker.
        bool hasIntermediateMarker = true;
        Purpose purpose = Purpose::codeSigning;
    };

    SigningFixture();

    // The root certificate, PEM: the trusted anchor for the check.
    QByteArray anchorPEM() const;

    // A Developer ID application identity of `team`, chained through the intermediate.
    SigningIdentity developerID(const QString& team) const;
    SigningIdentity identity(const Leaf& leaf) const;
    // A self-signed identity that carries the leaf marker and the team as its unit, with no
    // chain: what a developer's own "ad hoc" signature looks like.
    SigningIdentity adHoc(const QString& team) const;

    // The requirement text the program uses, for `team`.
    static QString requirement(const QString& team);
    // The team of the build settings.
    static QString ourTeam();

    // Signs through the library, as the signing tool does. Fails the running test on error.
    static void sign(const QString& bundle, const SigningIdentity& identity,
                     CodeSigner::Nested nested = CodeSigner::Nested::sign);

private:
    struct Issued {
        OpenSsl::Key key;
        OpenSsl::Certificate certificate;
    };
    // Issues a certificate; self-signed when `issuer` is null.
    static Issued issue(const QString& commonName, const QString& unit, bool isAuthority,
                        const char* marker, const Issued* issuer,
                        Purpose purpose = Purpose::codeSigning);
    static SigningIdentity identityOf(const Issued& leaf, const QList<const Issued*>& chain);

    Issued m_root;
    Issued m_intermediate;
    Issued m_plainIntermediate;
};
