/*
 * Checks how CodeRequirement reads a signing requirement and judges a signer's facts against it.
 * One test looks at the clauses that parse returns; the table-driven one goes through holds, which
 * takes text and signer together and answers with one bool. Rows use a well-formed
 * three-certificate chain or a copy with something altered, so a wrong answer points at a clause
 * or at the way a certificate is picked. Text outside the accepted grammar has to come out false.
 */
#include <QTest>
#include <TestEntry.h>
#include <platform/codesign/CodeRequirement.h>

Q_DECLARE_METATYPE(SignerFacts)

namespace {

// These identifiers are written out again inside the standard text and in several rows below, so a
// change here has to be repeated there.
const QString leafMarker = QStringLiteral("1.2.840.113635.100.6.1.13");
const QString intermediateMarker = QStringLiteral("1.2.840.113635.100.6.2.6");
const QString basicConstraints = QStringLiteral("2.5.29.19");

// A Developer ID chain as the signature check reports it: leaf, intermediate, anchor.
SignerFacts developerChain(const QString& unit = QStringLiteral("TEAM123456")) {
    // Index 0 is the leaf and index 2 the root. All three carry basicConstraints, so a clause
    // asking only for that tests how the certificate is picked. Leaf and root have different units
    // and the intermediate has none, so reading the unit from the wrong certificate shows up. The
    // closing true is the anchored flag.
    return SignerFacts{{CertificateFacts{{basicConstraints, leafMarker}, {unit}},
                        CertificateFacts{{basicConstraints, intermediateMarker}, {}},
                        CertificateFacts{{basicConstraints}, {QStringLiteral("Root Unit")}}},
                       true};
}

const QString standard = QStringLiteral(
    "anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] and certificate "
    "leaf[field.1.2.840.113635.100.6.1.13] and certificate leaf[subject.OU] = \"TEAM123456\"");

} // namespace

class CodeRequirementTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheClausesOfTheStandardText() {
        using R = CodeRequirement;
        const std::optional<R> requirement = R::parse(standard);
        // This leaves the test when parse returned nothing; the dereference further down needs a
        // value.
        QVERIFY(requirement);
        // Clauses are expected in the order of the text. "certificate 1" becomes an index slot
        // holding 1, while "leaf" keeps a kind of its own instead of turning into index 0.
        const QList<R::Clause> expected{
            R::Anchored{},
            R::HasExtension{{R::Slot::Kind::index, 1}, intermediateMarker},
            R::HasExtension{{R::Slot::Kind::leaf, 0}, leafMarker},
            R::SubjectUnitIs{{R::Slot::Kind::leaf, 0}, QStringLiteral("TEAM123456")},
        };
        QCOMPARE(requirement->clauses(), expected);
    }

    void evaluates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SignerFacts>("signer");
        QTest::addColumn<bool>("met");

        SignerFacts unanchored = developerChain();
        unanchored.anchored = false;
        SignerFacts noLeafMarker = developerChain();
        noLeafMarker.chain[0].extensionOIDs.removeAll(leafMarker);
        SignerFacts noIntermediateMarker = developerChain();
        noIntermediateMarker.chain[1].extensionOIDs.removeAll(intermediateMarker);
        // Starts from the chain that lost its intermediate marker and puts the marker on the leaf.
        // It is present in the chain but not on certificate 1, so a search over the whole chain
        // would wrongly accept it.
        SignerFacts markerOnWrongCertificate = noIntermediateMarker;
        markerOnWrongCertificate.chain[0].extensionOIDs.append(intermediateMarker);
        const SignerFacts leafOnly{{developerChain().chain.first()}, false};

        QTest::addRow("the standard text, our team") << standard << developerChain() << true;
        QTest::addRow("the standard text, another team's unit")
            << standard << developerChain(QStringLiteral("OTHER12345")) << false;
        // TEAM1234567 begins with the wanted TEAM123456, so this row fails if units are compared
        // by prefix instead of as a whole.
        QTest::addRow("the standard text, a unit that only starts with ours")
            << standard << developerChain(QStringLiteral("TEAM1234567")) << false;
        QTest::addRow("the standard text, leaf marker missing")
            << standard << noLeafMarker << false;
        QTest::addRow("the standard text, intermediate marker missing")
            << standard << noIntermediateMarker << false;
        QTest::addRow("the standard text, intermediate marker on the leaf instead")
            << standard << markerOnWrongCertificate << false;
        QTest::addRow("the standard text, chain not anchored") << standard << unanchored << false;
        QTest::addRow("the standard text, a lone self-signed leaf")
            << standard << leafOnly << false;

        QTest::addRow("anchor, anchored")
            << QStringLiteral("anchor apple generic") << developerChain() << true;
        QTest::addRow("anchor, not anchored")
            << QStringLiteral("anchor apple generic") << unanchored << false;
        QTest::addRow("certificate by number")
            << QStringLiteral("certificate 0[field.1.2.840.113635.100.6.1.13]") << developerChain()
            << true;
        // The chain has certificates 0 to 2, so 3 is the first number past its end. Every
        // certificate here has this extension, which leaves the missing certificate as the only
        // reason for false.
        QTest::addRow("certificate number past the chain")
            << QStringLiteral("certificate 3[field.2.5.29.19]") << developerChain() << false;
        QTest::addRow("root certificate")
            << QStringLiteral("certificate root[field.2.5.29.19] and certificate "
                              "root[subject.OU] = \"Root Unit\"")
            << developerChain() << true;
        // The last certificate does carry the extension, as the row before shows. Without an
        // anchored chain it still may not count as the root.
        QTest::addRow("root of a chain that is not anchored")
            << QStringLiteral("certificate root[field.2.5.29.19]") << unanchored << false;
        // Two layers of escaping: the C++ literal yields the requirement text A\"B, and reading
        // that yields A"B, which is the signer's unit.
        QTest::addRow("unit with an escaped quote")
            << QStringLiteral("certificate leaf[subject.OU] = \"A\\\"B\"")
            << developerChain(QStringLiteral("A\"B")) << true;
        QTest::addRow("spaces and line breaks between tokens")
            << QStringLiteral("  anchor apple generic\n and\tcertificate leaf[subject.OU] = "
                              "\"TEAM123456\"  ")
            << developerChain() << true;

        // Everything else fails closed, however well the signer fits.
        const QStringList unreadable{
            QString(),
            QStringLiteral("anchor apple"),
            QStringLiteral("anchor apple generic and"),
            QStringLiteral("anchor apple generic or certificate leaf[field.2.5.29.19]"),
            QStringLiteral("(anchor apple generic)"),
            QStringLiteral("!anchor apple generic"),
            QStringLiteral("ANCHOR apple generic"),
            QStringLiteral("identifier \"com.velkaro.synth\""),
            QStringLiteral("anchor apple generic and identifier \"com.velkaro.synth\""),
            QStringLiteral("certificate leaf[subject.CN] = \"TEAM123456\""),
            QStringLiteral("certificate leaf[subject.OU] = TEAM123456"),
            QStringLiteral("certificate leaf[subject.OU]"),
            QStringLiteral("certificate leaf[subject.OU] = \"TEAM123456"),
            QStringLiteral("certificate leaf[field.1.2.840.113635.100.6.1.13] exists"),
            QStringLiteral("certificate leaf[field.1.2.840.113635.100.6.1.13] = \"x\""),
            QStringLiteral("certificate leaf[field.leafmarker]"),
            QStringLiteral("certificate leaf[field.1.2.840.113635.100.6.1.13"),
            QStringLiteral("certificate -1[field.2.5.29.19]"),
            QStringLiteral("certificate intermediate[field.2.5.29.19]"),
            QStringLiteral("certificate[field.2.5.29.19]"),
        };
        // False is the answer both for unreadable text and for a clause that is not met, so
        // several of these texts use clauses this signer does meet. In the "or" text both sides
        // are true of it, and the text must fail all the same. The text goes into the row name so
        // that a failure shows which one it was.
        for (const QString& text : unreadable) {
            QTest::addRow("unreadable: %s", qPrintable(text)) << text << developerChain() << false;
        }
    }

    void evaluates() {
        QFETCH(QString, text);
        QFETCH(SignerFacts, signer);
        QFETCH(bool, met);
        QCOMPARE(CodeRequirement::holds(text, signer), met);
    }
};

OSTREL_TEST_GUILESS_MAIN(CodeRequirementTest)
#include "CodeRequirementTest.moc"
