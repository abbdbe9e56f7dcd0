#pragma once

#include <QByteArray>

// Bodies encoded the ways servers send them, for tests of how the program decodes them.
namespace ContentEncoding {

// `bytes` as one gzip member (RFC 1952).
QByteArray gzip(const QByteArray& bytes);
// `bytes` as a zlib-wrapped deflate stream (RFC 1950), which is what "deflate" names.
QByteArray zlibDeflate(const QByteArray& bytes);
// `bytes` as bare deflate (RFC 1951), which some servers send as "deflate" all the same.
QByteArray rawDeflate(const QByteArray& bytes);

} // namespace ContentEncoding
