#include "ContentDecoder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <zlib.h>

namespace {

// Decoded bytes handed on per piece.
constexpr std::size_t pieceBytes = std::size_t{256} * 1024;

// zlib's window sizes: a zlib-wrapped stream, a gzip one, or bare deflate.
constexpr int zlibWindow = 15;
constexpr int gzipWindow = 16 + 15;
constexpr int rawWindow = -15;

// Whether two bytes begin a zlib-wrapped deflate stream (RFC 1950): deflate's method, and a
// header check that makes the pair a multiple of 31. "deflate" should mean that wrapping,
// but some servers send bare deflate under the name.
bool startsZlibStream(unsigned char first, unsigned char second) {
    return (first & 0x0f) == 8 && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

} // namespace

struct ContentDecoder::Stream {
    z_stream z{};
    bool started = false; // inflateInit2 was called
    bool ended = false;   // the last stream (or gzip member) reached its end
    // The first byte of a deflate body, kept until the second tells how it is wrapped.
    std::optional<unsigned char> pending;
    std::array<char, pieceBytes> out{};

    ~Stream() {
        if (started) {
            inflateEnd(&z);
        }
    }
};

std::optional<ContentDecoder::Encoding> ContentDecoder::encodingOf(const QByteArray& header) {
    const QByteArray name = header.trimmed().toLower();
    if (name.isEmpty() || name == "identity") {
        return Encoding::identity;
    }
    if (name == "gzip" || name == "x-gzip") {
        return Encoding::gzip;
    }
    if (name == "deflate") {
        return Encoding::deflate;
    }
    return std::nullopt;
}

// An identity body, the usual case, never needs the inflater or its buffer.
ContentDecoder::ContentDecoder(Encoding encoding)
    : m_encoding(encoding),
      m_stream(encoding == Encoding::identity ? nullptr : std::make_unique<Stream>()) {}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::isComplete() const {
    return m_encoding == Encoding::identity || m_stream->ended;
}

ContentDecoder::Result ContentDecoder::feed(const char* data, qint64 size,
                                            const Receiver& receiver) {
    if (m_encoding == Encoding::identity) {
        return size == 0 || receiver(data, size) ? Result::ok : Result::refused;
    }
    Stream& s = *m_stream;
    if (!s.started) {
        if (size == 0) {
            return Result::ok;
        }
        int window = gzipWindow;
        if (m_encoding == Encoding::deflate) {
            if (!s.pending) {
                s.pending = static_cast<unsigned char>(data[0]);
                ++data;
                --size;
                if (size == 0) {
                    return Result::ok;
                }
            }
            window = startsZlibStream(*s.pending, static_cast<unsigned char>(data[0])) ? zlibWindow
                                                                                       : rawWindow;
        }
        if (inflateInit2(&s.z, window) != Z_OK) {
            return Result::broken;
        }
        s.started = true;
        if (s.pending) {
            const unsigned char first = *s.pending;
            s.pending.reset();
            const Result result = feed(reinterpret_cast<const char*>(&first), 1, receiver);
            if (result != Result::ok) {
                return result;
            }
        }
    }

    while (size > 0) {
        if (s.ended) {
            // Only gzip may carry another member after the first; anything else past the end
            // is not part of the body.
            if (m_encoding != Encoding::gzip || inflateReset(&s.z) != Z_OK) {
                return Result::broken;
            }
            s.ended = false;
        }
        const auto chunk =
            static_cast<uInt>(std::min<qint64>(size, std::numeric_limits<uInt>::max()));
        s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        s.z.avail_in = chunk;
        do {
            s.z.next_out = reinterpret_cast<Bytef*>(s.out.data());
            s.z.avail_out = static_cast<uInt>(s.out.size());
            const int status = inflate(&s.z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                return Result::broken;
            }
            const auto produced = static_cast<qint64>(s.out.size() - s.z.avail_out);
            if (produced > 0 && !receiver(s.out.data(), produced)) {
                return Result::refused;
            }
            if (status == Z_STREAM_END) {
                s.ended = true;
                break;
            }
            if (status == Z_BUF_ERROR && s.z.avail_in == 0) {
                break;
            }
        } while (s.z.avail_in > 0 || s.z.avail_out == 0);
        const qint64 used = chunk - s.z.avail_in;
        data += used;
        size -= used;
    }
    return Result::ok;
}
