#pragma once

#include "DownloadedFile.h"
#include "StopToken.h"
#include "TransferLimits.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// One archive download into a file of its own in the temporary folder
// ("ostrel-<UUID>.zip"), with byte progress and stopping. Each download uses a private
// network client with no cache and no cookies, so nothing of it outlives it but the file.
class Download {
public:
    // Receives the number of bytes written so far for this download.
    using OnBytes = std::function<void(std::int64_t)>;

    // Downloads `address` and returns the saved file, which the caller owns and deletes, with
    // the digest of what was written to it, so the archive needs no second read to be checked. Only
    // a final 200 answer counts; redirects are followed, but never from https to plain http. The
    // transfer ends as soon as it passes `limits` (silent, too slow, or more bytes than
    // `limits.maximumBytes`, announced or sent). Throws DownloadError; a failed download leaves no
    // file behind.
    static QCoro::Task<DownloadedFile> get(QString address, OnBytes onBytes,
                                           std::shared_ptr<StopToken> stop = {},
                                           TransferLimits limits = {});

    // A fresh "ostrel-<UUID>.zip" path in the temporary folder; empty when there is none.
    static QString freshPath();
};
