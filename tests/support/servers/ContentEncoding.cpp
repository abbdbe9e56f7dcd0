/*
 * Compresses a whole buffer with zlib in one pass. The public functions differ in the window
 * argument alone, which also selects the wrapper around the stream.
 */
#include "ContentEncoding.h"

#include <zlib.h>

namespace {

QByteArray compress(const QByteArray& bytes, int window) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, window, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can reach the
    // end.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(bytes.size()))) + 64,
                   Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.truncate(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

} // namespace

namespace ContentEncoding {

QByteArray gzip(const QByteArray& bytes) {
    // Window bits of 15, plus 16 to ask zlib for the gzip wrapper.
    return compress(bytes, 16 + 15);
}

QByteArray zlibDeflate(const QByteArray& bytes) {
    return compress(bytes, 15);
}

QByteArray rawDeflate(const QByteArray& bytes) {
    // A negative window means no header and no checksum.
    return compress(bytes, -15);
}

} // namespace ContentEncoding
