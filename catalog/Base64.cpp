#include <catalog/Base64.h>

namespace Base64 {

std::optional<QByteArray> strictDecode(QByteArrayView text) {
    // Qt's aborting decoder already refuses foreign characters and misplaced padding, but it
    // accepts a missing padding: the length check closes that gap.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    auto result =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return std::move(result.decoded);
}

QByteArray encode(const QByteArray& bytes) {
    return bytes.toBase64();
}

} // namespace Base64
