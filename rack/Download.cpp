#include "Download.h"

#include "DownloadError.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QUuid>

namespace {

// Caps what the network layer holds for us before we write it out, so a fast server cannot
// fill memory when the disk is slower.
constexpr qint64 readBufferBytes = 4 * 1024 * 1024;
// Bytes moved from the network layer to the file per read.
constexpr qint64 chunkBytes = 256 * 1024;

QNetworkRequest requestFor(const QUrl& url, std::chrono::milliseconds idleLimit) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(idleLimit.count()));
    return request;
}

int statusOf(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

QString Download::freshPath() {
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("ostrel-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                  QStringLiteral(".zip"));
}

QCoro::Task<QString> Download::get(QString address, OnBytes onBytes,
                                   std::shared_ptr<StopToken> stop,
                                   std::chrono::milliseconds idleLimit) {
    using Case = DownloadError::Case;
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.isRelative()) {
        throw DownloadError(Case::badURL, address);
    }
    if (stop && stop->isStopped()) {
        throw DownloadError(Case::stopped, address);
    }

    // The fresh name is ours alone (the file must not exist yet), so the body is written to it
    // directly and the file removed on every way out but success. It is read back at once and
    // never kept, so it is not forced to disk: for a large archive that would cost more than
    // the transfer itself.
    const QString target = freshPath();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        throw DownloadError(Case::cantSave, file.errorString());
    }
    if (stop) {
        stop->own(target);
    }
    bool complete = false;
    const auto dropUnlessComplete = qScopeGuard([&] {
        if (!complete) {
            file.remove();
        }
    });

    // The client and its reply are deleted from the event loop, never inside the signal
    // that resumes this coroutine.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> manager(
        new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); });
    QNetworkReply* reply = manager->get(requestFor(url, idleLimit));
    reply->setReadBufferSize(readBufferBytes);

    std::int64_t written = 0;
    bool writeFailed = false;
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    const auto take = [&] {
        // Bodies of error pages and redirects are not the archive.
        const bool keep = statusOf(reply) == 200 && !writeFailed;
        const std::int64_t before = written;
        qint64 count = 0;
        while ((count = reply->read(chunk.data(), chunk.size())) > 0) {
            if (!keep) {
                continue;
            }
            if (file.write(chunk.constData(), count) != count) {
                writeFailed = true;
                reply->abort();
                return;
            }
            written += count;
        }
        if (written > before && onBytes) {
            onBytes(written);
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    bool stoppedHere = false;
    if (stop) {
        QObject::connect(
            stop.get(), &StopToken::stopped, reply,
            [&] {
                stoppedHere = true;
                reply->abort();
            },
            Qt::QueuedConnection);
    }

    co_await qCoro(reply).waitForFinished();
    if (reply->bytesAvailable() > 0) {
        take();
    }
    // Leave the reply's signal before anything here is torn down.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    if (stop) {
        QObject::disconnect(stop.get(), nullptr, reply, nullptr);
    }

    if (stoppedHere) {
        throw DownloadError(Case::stopped, address);
    }
    if (writeFailed) {
        throw DownloadError(Case::cantSave, file.errorString());
    }
    const int status = statusOf(reply);
    if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
        throw DownloadError(Case::transport, reply->errorString());
    }
    if (status != 200) {
        throw DownloadError(Case::badServerResponse, QString::number(status));
    }
    // A connection cut short can end without an error from the network layer; a body shorter
    // than the announced length is a failed transfer, not an archive. (A compressed body's
    // length is that of its compressed form, so it cannot be compared.) Only shorter counts:
    // when the network layer resends a request of a redirect chain, the reply can keep the
    // length a redirect announced, which is less than the archive it then delivers whole.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && reply->rawHeader("Content-Encoding").isEmpty() &&
        written < announced.toLongLong()) {
        throw DownloadError(Case::transport, QStringLiteral("the transfer ended early"));
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw DownloadError(Case::cantSave, file.errorString());
    }
    complete = true;
    co_return target;
}
