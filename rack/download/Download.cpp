#include "Download.h"

#include "AnswerFault.h"
#include "BackgroundDigest.h"
#include "DownloadError.h"
#include "ReplyBody.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QUuid>
QString Download::freshPath() {
    const QString folder = QDir::tempPath();
    // A temporary folder that does not exist reads as no path at all, which would put the
    // file in the working folder.
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).filePath(QStringLiteral("ostrel-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                 QStringLiteral(".zip"));
}

QCoro::Task<DownloadedFile> Download::get(QString address, OnBytes onBytes,
                                          std::shared_ptr<StopToken> stop, TransferLimits limits) {
    using Case = DownloadError::Case;
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.isRelative()) {
        throw DownloadError(Case::badURL, address);
    }
    if (stop && stop->isStopped()) {
        throw DownloadError(Case::stopped, address);
    }

    // The fresh name is ours alone (the file must not exist yet), so the body is written to it
    // directly and the file removed on every way out but success. It is unpacked at once and
    // never kept, so it is not forced to disk: for a large archive that would cost more than
    // the transfer itself.
    const QString target = freshPath();
    QFile file(target);
    if (target.isEmpty() ||
        !file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        throw DownloadError(Case::cantSave, target.isEmpty() ? QStringLiteral("no temporary folder")
                                                             : file.errorString());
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
    QNetworkReply* reply = manager->get(ReplyBody::request(url, limits));

    // Each call makes its own digest, so a download started again never carries bytes of an
    // earlier attempt. Only the decoded bytes of the final answer reach the sink, which are
    // exactly the bytes the file holds. It is hashed on a thread of its own, beside the
    // transfer.
    BackgroundDigest digest;
    std::int64_t written = 0;
    const ReplyBody::Sink write = [&](const QByteArray& piece) {
        if (file.write(piece) != piece.size()) {
            return false;
        }
        digest.add(piece);
        written += piece.size();
        if (onBytes) {
            onBytes(written);
        }
        return true;
    };
    auto reading = ReplyBody::read(reply, limits, write, stop);
    switch (co_await std::move(reading)) {
    case ReplyBody::End::finished:
        break;
    case ReplyBody::End::stopped:
        throw DownloadError(Case::stopped, address);
    case ReplyBody::End::tooLarge:
        throw DownloadError(Case::tooLarge, address);
    case ReplyBody::End::tooSlow:
        throw DownloadError(Case::tooSlow, address);
    case ReplyBody::End::sinkFailed:
        throw DownloadError(Case::cantSave, file.errorString());
    case ReplyBody::End::undecodable:
        throw DownloadError(Case::undecodable, address);
    }
    const int status = answerStatusOf(reply);
    switch (answerFaultOf(reply)) {
    case AnswerFault::insecureRedirect:
        throw DownloadError(Case::insecureRedirect, address);
    case AnswerFault::notFound:
        throw DownloadError(Case::notFound, QString::number(status));
    case AnswerFault::serverTrouble:
        throw DownloadError(Case::serverTrouble, QString::number(status));
    case AnswerFault::none:
    case AnswerFault::other:
        break;
    }
    if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
        throw DownloadError(Case::transport, reply->errorString());
    }
    if (status != 200) {
        throw DownloadError(Case::badServerResponse, QString::number(status));
    }
    // A connection cut short can end without an error from the network layer; a body shorter
    // than the announced length is a failed transfer, not an archive. Only shorter counts:
    // when the network layer resends a request of a redirect chain, the reply can keep the
    // length a redirect announced, which is less than the archive it then delivers whole. An
    // encoded body's length is not the archive's; its decoder has already seen it end.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && !ReplyBody::isEncoded(reply) && written < announced.toLongLong()) {
        throw DownloadError(Case::transport, QStringLiteral("the transfer ended early"));
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw DownloadError(Case::cantSave, file.errorString());
    }
    complete = true;
    co_return DownloadedFile{target, digest.finish()};
}
