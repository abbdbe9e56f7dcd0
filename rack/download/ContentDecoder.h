#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

// Undoes the content encoding a server put on a body (gzip or deflate) piece by piece, so
// that limits, digests and signatures see the bytes the maker published. Some servers and
// object stores keep a file compressed and send it so even when only identity was asked for.
// The decoded bytes are handed on in pieces of a fixed size as they come out, so a small
// body that inflates without end costs no more memory than one piece: the caller's bound
// stops it.
class ContentDecoder {
public:
    enum class Encoding { identity, gzip, deflate };
    enum class Result {
        ok,      // everything fed so far was decoded and handed on
        broken,  // the bytes are not a valid stream of the encoding, or go on past its end
        refused, // the receiver refused a piece
    };
    // Takes one decoded piece; false stops the decoding.
    using Receiver = std::function<bool(const char* data, qint64 size)>;

    // The encoding a Content-Encoding header names; none for one this cannot undo (several
    // encodings, br, compress, ...). An absent header is identity.
    static std::optional<Encoding> encodingOf(const QByteArray& header);

    explicit ContentDecoder(Encoding encoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    Encoding encoding() const { return m_encoding; }
    Result feed(const char* data, qint64 size, const Receiver& receiver);
    // Whether the stream has ended where its encoding says it ends; a body cut short has not.
    bool isComplete() const;

private:
    struct Stream;
    Encoding m_encoding;
    std::unique_ptr<Stream> m_stream;
};
