#include "CatalogSigning.h"

#include <QTest>
#include <TestEntry.h>
#include <catalog/Base64.h>
#include <catalog/Catalog.h>
#include <catalog/CatalogError.h>
#include <catalog/Ed25519.h>
#include <catalog/Ed25519SigningKey.h>
#include <functional>

using namespace Qt::StringLiterals;

using Change = std::function<QByteArray(QByteArray)>;
Q_DECLARE_METATYPE(Change)

namespace {

enum class Outcome { verified, badSignature, readError };

Outcome outcomeOf(const QByteArray& json, const QByteArray& signature, const QString& key) {
    try {
        Catalog::verified(json, signature, key);
        return Outcome::verified;
    } catch (const CatalogError&) {
        return Outcome::badSignature;
    } catch (const CatalogReadError&) {
        return Outcome::readError;
    }
}

QByteArray flippedBit(QByteArray bytes, qsizetype index) {
    bytes[index] = char(bytes[index] ^ 0x01);
    return bytes;
}

} // namespace

class CatalogSignatureTest : public QObject {
    Q_OBJECT

    CatalogSigning m_signer;
    const QByteArray m_catalog = CatalogSigning::sampleCatalog();

private slots:
    // The published Ed25519 test vectors (RFC 8032, section 7.1, TESTs 1 to 3).
    void publishedVectors_data() {
        QTest::addColumn<QByteArray>("seed");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");

        QTest::addRow("TEST 1, empty message")
            << QByteArray::fromHex(
                   "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
            << QByteArray::fromHex(
                   "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
            << QByteArray()
            << QByteArray::fromHex(
                   "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33b"
                   "acc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QTest::addRow("TEST 2, one byte")
            << QByteArray::fromHex(
                   "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb")
            << QByteArray::fromHex(
                   "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")
            << QByteArray::fromHex("72")
            << QByteArray::fromHex(
                   "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e1599"
                   "6e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        QTest::addRow("TEST 3, two bytes")
            << QByteArray::fromHex(
                   "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7")
            << QByteArray::fromHex(
                   "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025")
            << QByteArray::fromHex("af82")
            << QByteArray::fromHex(
                   "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f2"
                   "90ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");
    }

    void publishedVectors() {
        QFETCH(QByteArray, seed);
        QFETCH(QByteArray, publicKey);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);

        const std::optional<Ed25519SigningKey> key = Ed25519SigningKey::fromSeed(seed);
        QVERIFY(key);
        QCOMPARE(key->publicKey(), publicKey);
        QCOMPARE(key->sign(message), signature);
        QVERIFY(Ed25519::verify(publicKey, signature, message));
        QVERIFY(!Ed25519::verify(publicKey, flippedBit(signature, 10), message));
        QVERIFY(!Ed25519::verify(publicKey, signature, message + '\0'));

        // Through the catalog check: the signature passes, and only then does reading fail,
        // because these messages are no catalogs.
        QCOMPARE(outcomeOf(message, Base64::encode(signature),
                           QString::fromLatin1(Base64::encode(publicKey))),
                 Outcome::readError);
    }

    void signatureFileForms_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("verified");

        const auto same = [](QByteArray text) { return text; };
        QTest::addRow("as the maker's tool writes it") << Change(same) << true;
        QTest::addRow("without the line break")
            << Change([](QByteArray text) { return text.trimmed(); }) << true;
        QTest::addRow("Windows line break")
            << Change([](QByteArray text) { return text.trimmed() + "\r\n"; }) << true;
        QTest::addRow("leading spaces and blank lines")
            << Change([](QByteArray text) { return "  \n\n\t " + text + "\n\n  "; }) << true;
        QTest::addRow("no-break spaces around")
            << Change([](QByteArray text) { return "\xC2\xA0" + text.trimmed() + "\xC2\xA0"; })
            << true;
        QTest::addRow("line break inside")
            << Change([](QByteArray text) { return text.insert(40, '\n'); }) << false;
        QTest::addRow("space inside")
            << Change([](QByteArray text) { return text.insert(40, ' '); }) << false;
        QTest::addRow("padding left off")
            << Change([](QByteArray text) { return text.trimmed().chopped(2); }) << false;
        QTest::addRow("empty") << Change([](QByteArray) { return QByteArray(); }) << false;
        QTest::addRow("white space only")
            << Change([](QByteArray) { return QByteArray(" \n\t\n"); }) << false;
        QTest::addRow("invalid UTF-8 after it")
            << Change([](QByteArray text) { return text.trimmed() + "\n\xFF"; }) << false;
        QTest::addRow("one bit changed") << Change([](QByteArray text) {
            return Base64::encode(flippedBit(QByteArray::fromBase64(text), 20));
        }) << false;
        QTest::addRow("63 bytes") << Change([](QByteArray text) {
            return Base64::encode(QByteArray::fromBase64(text).chopped(1));
        }) << false;
        QTest::addRow("65 bytes") << Change([](QByteArray text) {
            return Base64::encode(QByteArray::fromBase64(text) + '\0');
        }) << false;
        QTest::addRow("made with another key")
            << Change([this](QByteArray) { return CatalogSigning().signatureFile(m_catalog); })
            << false;
    }

    void signatureFileForms() {
        QFETCH(Change, change);
        QFETCH(bool, verified);

        const QByteArray signature = change(m_signer.signatureFile(m_catalog));
        QCOMPARE(outcomeOf(m_catalog, signature, m_signer.publicKey()),
                 verified ? Outcome::verified : Outcome::badSignature);
    }

    // The catalog is verified byte for byte: it is never trimmed or normalised.
    void catalogBytes_data() {
        QTest::addColumn<Change>("change");

        QTest::addRow("line break added at the end")
            << Change([](QByteArray json) { return json + '\n'; });
        QTest::addRow("space added at the start")
            << Change([](QByteArray json) { return ' ' + json; });
        QTest::addRow("last byte removed")
            << Change([](QByteArray json) { return json.chopped(1); });
        QTest::addRow("one byte changed")
            << Change([](QByteArray json) { return json.replace("2.4.1", "2.4.2"); });
        QTest::addRow("Windows line breaks")
            << Change([](QByteArray json) { return json.replace("\n", "\r\n"); });
    }

    void catalogBytes() {
        QFETCH(Change, change);

        const QByteArray signature = m_signer.signatureFile(m_catalog);
        const QByteArray changed = change(m_catalog);
        QVERIFY(changed != m_catalog);
        QCOMPARE(outcomeOf(changed, signature, m_signer.publicKey()), Outcome::badSignature);
    }

    void publicKeyForms_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("verified");

        QTest::addRow("as built in") << Change([](QByteArray key) { return key; }) << true;
        QTest::addRow("line break after it")
            << Change([](QByteArray key) { return key + '\n'; }) << false;
        QTest::addRow("space before it")
            << Change([](QByteArray key) { return ' ' + key; }) << false;
        QTest::addRow("line break inside")
            << Change([](QByteArray key) { return key.insert(20, '\n'); }) << false;
        QTest::addRow("padding left off")
            << Change([](QByteArray key) { return key.chopped(1); }) << false;
        QTest::addRow("character outside the alphabet")
            << Change([](QByteArray key) { return key.replace(0, 1, "*"); }) << false;
        QTest::addRow("31 bytes") << Change([](QByteArray key) {
            return Base64::encode(QByteArray::fromBase64(key).chopped(1));
        }) << false;
        QTest::addRow("33 bytes") << Change([](QByteArray key) {
            return Base64::encode(QByteArray::fromBase64(key) + '\0');
        }) << false;
        QTest::addRow("empty") << Change([](QByteArray) { return QByteArray(); }) << false;
        QTest::addRow("another key")
            << Change([](QByteArray) { return CatalogSigning().publicKey().toLatin1(); }) << false;
    }

    void publicKeyForms() {
        QFETCH(Change, change);
        QFETCH(bool, verified);

        const QString key = QString::fromLatin1(change(m_signer.publicKey().toLatin1()));
        QCOMPARE(outcomeOf(m_catalog, m_signer.signatureFile(m_catalog), key),
                 verified ? Outcome::verified : Outcome::badSignature);
    }

    void nonAsciiKeyIsRefused() {
        const QString key = m_signer.publicKey().replace(0, 1, u"\u00e9"_s);
        QCOMPARE(outcomeOf(m_catalog, m_signer.signatureFile(m_catalog), key),
                 Outcome::badSignature);
    }

    // A good signature over an unusable document is a read error, not a signature error;
    // a bad signature is reported first, whatever the document holds.
    void readErrorIsPassedOn_data() {
        QTest::addColumn<QByteArray>("json");

        QTest::addRow("no products") << QByteArray(R"({"coming":[]})");
        QTest::addRow("products not an array") << QByteArray(R"({"products":{}})");
        QTest::addRow("not JSON") << QByteArray("catalog");
    }

    void readErrorIsPassedOn() {
        QFETCH(QByteArray, json);

        QCOMPARE(outcomeOf(json, m_signer.signatureFile(json), m_signer.publicKey()),
                 Outcome::readError);
        QCOMPARE(outcomeOf(json, m_signer.signatureFile(m_catalog), m_signer.publicKey()),
                 Outcome::badSignature);
    }

    void verifiedReturnsTheReadCatalog() {
        const Catalog catalog =
            Catalog::verified(m_catalog, m_signer.signatureFile(m_catalog), m_signer.publicKey());
        QVERIFY(catalog == Catalog::read(m_catalog));
        QCOMPARE(catalog.products.size(), 3);
    }

    void signatureErrorSaysWhy() {
        const CatalogError error = CatalogError::badSignature();
        const QString sentence =
            u"The product list didn't pass its safety check, so Ostrel won't use it."_s;
        QCOMPARE(error.errorDescription(), sentence);
        QCOMPARE(QString::fromUtf8(error.what()), sentence);
        QVERIFY(error == CatalogError::badSignature());
    }

    void keysSurviveTheirPemForm() {
        const Ed25519SigningKey key = Ed25519SigningKey::generate();
        const std::optional<Ed25519SigningKey> reread =
            Ed25519SigningKey::fromPem(key.privatePem());
        QVERIFY(reread);
        QCOMPARE(reread->publicKey(), key.publicKey());
        QCOMPARE(reread->sign("catalog"), key.sign("catalog"));
        QVERIFY(!Ed25519SigningKey::fromPem("-----BEGIN PRIVATE KEY-----\nAAAA\n"));
        QVERIFY(!Ed25519SigningKey::fromSeed(QByteArray(31, 'a')));
    }
};

OSTREL_TEST_GUILESS_MAIN(CatalogSignatureTest)
#include "CatalogSignatureTest.moc"
