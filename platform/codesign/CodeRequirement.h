#pragma once

// macOS: the Security framework's SecRequirementCreateWithString and its requirement language.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// What a code requirement can ask about one certificate of a signer's chain.
struct CertificateFacts {
    // The certificate's extensions, as dotted object identifiers.
    QStringList extensionOIDs;
    // The organisational units of its subject.
    QStringList subjectOUs;

    bool operator==(const CertificateFacts&) const = default;
};

// The signer as the signature check found it.
struct SignerFacts {
    // Leaf first; when `anchored`, the trusted anchor is last.
    QList<CertificateFacts> chain;
    // The chain was verified up to the trusted anchor.
    bool anchored = false;

    bool operator==(const SignerFacts&) const = default;
};

// A code requirement in the small subset of the requirement language the program uses:
// clauses joined by "and", each one of
//     anchor apple generic                       the chain ends in the trusted anchor
//     certificate N|leaf|root[field.OID]         that certificate carries the extension OID
//     certificate N|leaf|root[subject.OU] = "T"  that certificate's subject has the unit T
// N counts from the leaf (0). Anything else cannot be read, and a requirement that cannot be
// read is met by nothing.
class CodeRequirement {
public:
    static std::optional<CodeRequirement> parse(const QString& text);
    // Parses `text` and evaluates it; false when the text cannot be read.
    static bool holds(const QString& text, const SignerFacts& signer);

    bool isMetBy(const SignerFacts& signer) const;

    struct Slot {
        enum class Kind { index, leaf, root };
        Kind kind = Kind::leaf;
        int index = 0;

        bool operator==(const Slot&) const = default;
    };
    struct Anchored {
        bool operator==(const Anchored&) const = default;
    };
    struct HasExtension {
        Slot slot;
        QString oid;
        bool operator==(const HasExtension&) const = default;
    };
    struct SubjectUnitIs {
        Slot slot;
        QString unit;
        bool operator==(const SubjectUnitIs&) const = default;
    };
    using Clause = std::variant<Anchored, HasExtension, SubjectUnitIs>;

    const QList<Clause>& clauses() const { return m_clauses; }

    bool operator==(const CodeRequirement&) const = default;

private:
    QList<Clause> m_clauses;
};
