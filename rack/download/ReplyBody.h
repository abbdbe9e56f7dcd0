#pragma once

#include "StopToken.h"
#include "TransferLimits.h"

#include <QCoroTask>
#include <QNetworkRequest>
#include <functional>
#include <memory>

class QNetworkReply;

// Reads one network answer's body as it arrives and hands it on piece by piece, ending the
// transfer as soon as it is too large, too slow or stopped. Nothing is held beyond the
// network layer's read buffer and one piece, so a server cannot fill memory or disk.
namespace ReplyBody {

enum class End {
    finished,    // the answer ended by itself, well or badly: the reply says which
    tooLarge,    // a 200 answer announced or sent more than the limit
    tooSlow,     // the average rate fell below the limit, or the deadline passed
    sinkFailed,  // the sink refused a piece
    stopped,     // the stop token was stopped
    undecodable, // a 200 answer's body came in an encoding that cannot be undone, or broken
};

// Takes one piece of a 200 answer's body; false ends the transfer. The piece shares the network
// layer's own bytes where it can, so a sink that keeps it (a digest on another thread) costs
// no copy.
using Sink = std::function<bool(const QByteArray& piece)>;

// A GET request that always goes to the server, keeps no cookies, never steps down from
// https to http, asks for the body as it is stored (no compression) and gives up after
// `limits.idle` of silence.
QNetworkRequest request(const QUrl& url, const TransferLimits& limits);

// Reads `reply` until it finishes or is ended. Only the body of a 200 answer reaches `sink`;
// an answer with another final status is ended at once (its body is of no use). A body the
// server sent gzip- or deflate-encoded all the same reaches the sink decoded, and
// `limits.maximumBytes` counts the decoded bytes, so a small body that inflates past it is
// ended there. The reply is left to its owner.
QCoro::Task<End> read(QNetworkReply* reply, TransferLimits limits, Sink sink,
                      std::shared_ptr<StopToken> stop = {});

// Whether `reply`'s body came content-encoded, so that its announced length is not the
// length of what reached the sink.
bool isEncoded(const QNetworkReply* reply);

} // namespace ReplyBody
