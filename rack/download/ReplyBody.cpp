#include "ReplyBody.h"

#include "AnswerFault.h"
#include "ContentDecoder.h"
#include "SlowTransfer.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

// Caps what the network layer holds for us before the sink takes it, so a fast server
// cannot fill memory when the sink is slower.
constexpr qint64 readBufferBytes = qint64{4} * 1024 * 1024;
// The bytes taken from the network layer per read. Each piece is an array of its own, which
// the sink may keep without copying it (the digest hashes it on another thread).
constexpr qint64 pieceBytes = qint64{1024} * 1024;
// How long received bytes may wait for a whole piece to gather, so that a slow line still
// moves the progress at once.
constexpr std::chrono::milliseconds gatherTime{20};

bool isRedirect(int status) {
    return status >= 300 && status < 400;
}

QByteArray encodingHeader(const QNetworkReply* reply) {
    return reply->rawHeader("Content-Encoding");
}

// The most encoded bytes a body whose decoded bytes are bounded by `decoded` may take:
// deflate adds at most a few bytes per 16 KiB it cannot compress, and a gzip header may
// carry a name, a comment and 64 KiB of extra fields. Past this, a stream that decodes to
// little or nothing would otherwise run on without end.
std::int64_t encodedBound(std::int64_t decoded) {
    return decoded + decoded / 1024 + std::int64_t{256} * 1024;
}

} // namespace

namespace ReplyBody {

QNetworkRequest request(const QUrl& url, const TransferLimits& limits) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Naming an encoding also turns off the network layer's own inflating, which would
    // inflate without bound: a body encoded all the same is decoded here, under the limits.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(static_cast<int>(limits.idle.count()));
    return request;
}

QCoro::Task<End> read(QNetworkReply* reply, TransferLimits limits, Sink sink,
                      std::shared_ptr<StopToken> stop) {
    reply->setReadBufferSize(readBufferBytes);
    std::optional<End> ended;
    std::shared_ptr<bool> stopped;
    const auto end = [&](End why) {
        if (!ended) {
            ended = why;
            reply->abort();
        }
    };

    std::int64_t taken = 0;   // decoded body bytes of the 200 answer handed to the sink
    std::int64_t encoded = 0; // body bytes of the 200 answer as they came
    std::int64_t arrived = 0; // every byte read, for the pace
    std::unique_ptr<ContentDecoder> decoder;
    bool overLimit = false;
    // The decoded pieces, counted against the limit before the sink sees them.
    const auto bounded = [&](const QByteArray& piece) {
        if (limits.maximumBytes && piece.size() > *limits.maximumBytes - taken) {
            overLimit = true;
            return false;
        }
        if (!sink(piece)) {
            return false;
        }
        taken += piece.size();
        return true;
    };
    // An inflated piece lives in the decoder's buffer, which the next one overwrites: the sink
    // gets a copy it may keep.
    const ContentDecoder::Receiver inflated = [&](const char* data, qint64 size) {
        return bounded(QByteArray(data, size));
    };
    // Takes what has arrived; while `gather` holds and the answer goes on, only whole pieces.
    QTimer gathering;
    gathering.setSingleShot(true);
    gathering.setInterval(gatherTime);
    const auto take = [&](bool gather) {
        const int status = answerStatusOf(reply);
        if (status != 200 && status != 0 && !isRedirect(status)) {
            end(End::finished);
            return;
        }
        if (status == 200 && !decoder) {
            const std::optional<ContentDecoder::Encoding> encoding =
                ContentDecoder::encodingOf(encodingHeader(reply));
            if (!encoding) {
                end(End::undecodable);
                return;
            }
            decoder = std::make_unique<ContentDecoder>(*encoding);
        }
        if (status == 200 && limits.maximumBytes && taken == 0) {
            // An encoded body's announced length is not its decoded length; the decoded
            // bytes are counted as they come out instead.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const std::int64_t bound = decoder->encoding() == ContentDecoder::Encoding::identity
                                           ? *limits.maximumBytes
                                           : encodedBound(*limits.maximumBytes);
            if (length.isValid() && length.toLongLong() > bound) {
                end(End::tooLarge);
                return;
            }
        }
        // The network layer announces what it received about one TLS record (16 KiB) at a
        // time. Taking it a whole piece at a time costs one write, one hand-off to the digest
        // and one progress report per piece instead of per record. What waits meanwhile is less
        // than a piece, and never longer than `gatherTime`.
        if (gather && status == 200 && reply->isRunning() && reply->bytesAvailable() < pieceBytes) {
            if (!gathering.isActive()) {
                gathering.start();
            }
            return;
        }
        gathering.stop();
        while (!ended && reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(pieceBytes);
            if (piece.isEmpty()) {
                break;
            }
            arrived += piece.size();
            if (status != 200) {
                continue; // a redirect's body is not the answer
            }
            encoded += piece.size();
            if (limits.maximumBytes && encoded > encodedBound(*limits.maximumBytes)) {
                end(End::tooLarge);
                return;
            }
            if (decoder->encoding() == ContentDecoder::Encoding::identity) {
                if (!bounded(piece)) {
                    end(overLimit ? End::tooLarge : End::sinkFailed);
                    return;
                }
                continue;
            }
            switch (decoder->feed(piece.constData(), piece.size(), inflated)) {
            case ContentDecoder::Result::ok:
                break;
            case ContentDecoder::Result::broken:
                end(End::undecodable);
                return;
            case ContentDecoder::Result::refused:
                end(overLimit ? End::tooLarge : End::sinkFailed);
                return;
            }
        }
    };
    // Every connection is cut before this frame goes, even when the reply lives on.
    QList<QMetaObject::Connection> connections;
    const auto takePieces = [&] { take(true); };
    connections << QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, takePieces);
    connections << QObject::connect(reply, &QNetworkReply::readyRead, reply, takePieces);
    connections << QObject::connect(&gathering, &QTimer::timeout, reply, [&] { take(false); });
    if (stop) {
        // Queued, so the stop never lands inside one of the reply's own signals. A queued call
        // can outlive this frame's connection, so it only asks for a stop and never touches
        // the frame itself; its context, the reply, keeps it from outliving the reply.
        auto stopAsked = std::make_shared<bool>(false);
        connections << QObject::connect(
            stop.get(), &StopToken::stopped, reply,
            [reply, stopAsked] {
                *stopAsked = true;
                reply->abort();
            },
            Qt::QueuedConnection);
        stopped = stopAsked;
    }

    SlowTransfer pace(limits.slowWindow, limits.slowBytesPerSecond);
    const auto began = std::chrono::steady_clock::now();
    QTimer paceCheck;
    paceCheck.setInterval(std::max(limits.slowWindow / 60, std::chrono::milliseconds(10)));
    connections << QObject::connect(&paceCheck, &QTimer::timeout, reply, [&] {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - began);
        // Bytes waiting to be taken have arrived all the same.
        if (pace.tooSlow(elapsed, arrived + reply->bytesAvailable())) {
            end(End::tooSlow);
        }
    });
    paceCheck.start();
    // A server that sends just enough to keep above the rate rule, and never ends, is ended
    // here.
    QTimer deadline;
    deadline.setSingleShot(true);
    if (limits.deadline) {
        connections << QObject::connect(&deadline, &QTimer::timeout, reply,
                                        [&] { end(End::tooSlow); });
        deadline.start(*limits.deadline);
    }

    co_await qCoro(reply).waitForFinished();
    paceCheck.stop();
    gathering.stop();
    deadline.stop();
    if (!ended && stopped && *stopped) {
        ended = End::stopped;
    }
    // The end may have come from inside one of the handlers above (an abort finishes the
    // reply at once): leave them before anything here is torn down.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!ended && reply->bytesAvailable() > 0) {
        take(false);
    }
    for (const QMetaObject::Connection& connection : connections) {
        QObject::disconnect(connection);
    }
    // An encoded body that stops before its stream's end was cut short, whatever the
    // connection said.
    if (!ended && decoder && !decoder->isComplete() && reply->error() == QNetworkReply::NoError &&
        answerStatusOf(reply) == 200) {
        ended = End::undecodable;
    }
    co_return ended.value_or(End::finished);
}

bool isEncoded(const QNetworkReply* reply) {
    const std::optional<ContentDecoder::Encoding> encoding =
        ContentDecoder::encodingOf(encodingHeader(reply));
    return encoding != ContentDecoder::Encoding::identity;
}

} // namespace ReplyBody
