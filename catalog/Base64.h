#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Base64 in its standard alphabet, read with no tolerance: the text must be whole groups of
// four characters with correct padding, and no white space or line break anywhere.
namespace Base64 {

std::optional<QByteArray> strictDecode(QByteArrayView text);
QByteArray encode(const QByteArray& bytes);

} // namespace Base64
