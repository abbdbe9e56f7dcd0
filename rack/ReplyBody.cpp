#include "ReplyBody.h"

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
constexpr qint64 readBufferBytes = 4 * 1024 * 1024;
// Bytes moved from the network layer to the sink per read.
constexpr qint64 pieceBytes = 256 * 1024;

int statusOf(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(int status) {
    return status >= 300 && status < 400;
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
    // Naming an encoding also turns off the network layer's own inflating, so a small
    // compressed body cannot grow past the limits after they were checked.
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

    std::int64_t taken = 0;   // body bytes of the 200 answer handed to the sink
    std::int64_t arrived = 0; // every byte read, for the pace
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    const auto take = [&] {
        const int status = statusOf(reply);
        if (status != 200 && status != 0 && !isRedirect(status)) {
            end(End::finished);
            return;
        }
        if (status == 200 && limits.maximumBytes && taken == 0) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > *limits.maximumBytes) {
                end(End::tooLarge);
                return;
            }
        }
        qint64 count = 0;
        while (!ended && (count = reply->read(piece.data(), piece.size())) > 0) {
            arrived += count;
            if (status != 200) {
                continue; // a redirect's body is not the answer
            }
            if (limits.maximumBytes && count > *limits.maximumBytes - taken) {
                end(End::tooLarge);
                return;
            }
            if (!sink(piece.constData(), count)) {
                end(End::sinkFailed);
                return;
            }
            taken += count;
        }
    };
    // Every connection is cut before this frame goes, even when the reply lives on.
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    connections << QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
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
        if (pace.tooSlow(elapsed, arrived)) {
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
    deadline.stop();
    if (!ended && stopped && *stopped) {
        ended = End::stopped;
    }
    // The end may have come from inside one of the handlers above (an abort finishes the
    // reply at once): leave them before anything here is torn down.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!ended && reply->bytesAvailable() > 0) {
        take();
    }
    for (const QMetaObject::Connection& connection : connections) {
        QObject::disconnect(connection);
    }
    co_return ended.value_or(End::finished);
}

} // namespace ReplyBody
