#include <QStringDecoder>
#include <catalog/Base64.h>
#include <catalog/Catalog.h>
#include <catalog/CatalogDocument.h>
#include <catalog/CatalogError.h>
#include <catalog/Ed25519.h>

namespace {

// The signature file's bytes read as UTF-8 with white space and line breaks cut from both
// ends. Bytes that are not valid UTF-8 give nothing, which then fails as base64.
QByteArray trimmed(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return {};
    }
    return text.trimmed().toUtf8();
}

std::optional<QByteArray> decodedKey(const QString& publicKey) {
    for (QChar character : publicKey) {
        if (character.unicode() > 0x7f) {
            return std::nullopt;
        }
    }
    return Base64::strictDecode(publicKey.toLatin1());
}

} // namespace

Catalog Catalog::read(const QByteArray& json) {
    return CatalogDocument::read(json);
}

Catalog Catalog::verified(const QByteArray& json, const QByteArray& signature,
                          const QString& publicKey) {
    const std::optional<QByteArray> key = decodedKey(publicKey);
    if (!key || key->size() != Ed25519::publicKeySize) {
        throw CatalogError::badSignature();
    }
    const std::optional<QByteArray> signatureBytes = Base64::strictDecode(trimmed(signature));
    if (!signatureBytes || !Ed25519::verify(*key, *signatureBytes, json)) {
        throw CatalogError::badSignature();
    }
    return read(json);
}
