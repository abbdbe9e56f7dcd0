#include "RackRun.h"

#include "InstallStep.h"
#include "OwnEntry.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <installer/InstallError.h>
#include <installer/Recovery.h>
#include <installer/detection/OwnBundle.h>
#include <installer/records/InstallLock.h>
#include <rack/FailureSentences.h>
#include <rack/download/Download.h>
#include <rack/download/DownloadError.h>

namespace {

const QString stoppedText = QStringLiteral("Stopped. What was already installed stays.");
const QString waitingText = QStringLiteral("WAITING FOR THE OTHER OSTREL TO FINISH");
// How often a run waiting for another copy's install run looks whether it has ended.
constexpr std::chrono::milliseconds lockPoll{250};

// The sentence for a download that ended without a file. A file that could not be saved is
// explained by the temporary folder it was to be saved in.
RackFailure downloadFailure(const CatalogItem& item, const DownloadError& error,
                            const RackOptions& options) {
    if (error.kind() == DownloadError::Case::stopped) {
        return {RackFailure::Kind::stopped, stoppedText};
    }
    FailureSentences::TemporaryFolder temporary;
    if (error.kind() == DownloadError::Case::cantSave) {
        const QString folder = QDir::tempPath();
        const QFileInfo info(folder);
        temporary.writable = info.isDir() && info.isWritable();
        const std::optional<VolumeSpare::Volume> volume = options.volumeSpare(folder);
        temporary.fits = !volume || volume->spare >= item.file.size;
    }
    return {RackFailure::Kind::download, FailureSentences::download(item.name, error, temporary)};
}

// A failure's sentence followed by what the run moved to the Trash before it failed, which
// the user must hear about either way.
RackFailure sayingMoved(RackFailure failure, const QStringList& moved) {
    if (!moved.isEmpty()) {
        failure.sentence = QStringList{failure.sentence, moved.join(QStringLiteral("\n\n"))}.join(
            QStringLiteral("\n\n"));
    }
    return failure;
}

} // namespace

RackRun::RackRun(const RackOptions& options, QObject* parent)
    : QObject(parent), m_options(options) {}

QCoro::Task<std::optional<RackRun::Ending>> RackRun::work(std::shared_ptr<const Plan> run,
                                                          std::shared_ptr<StopToken> stop) {
    QPointer<RackRun> self(this);
    std::int64_t done = 0;
    QStringList notes;
    // Where folders in the way went, said at the finish however the run ends.
    QStringList moved;
    bool ownInstalled = false;
    const auto total = static_cast<double>(run->total);

    // One install run at a time among all copies of the program: a second copy waits, saying
    // so, until the first has finished (or the user stops it), then installs.
    std::optional<InstallLock> lock;
    const QString support = run->installer.places.support;
    try {
        while (!(lock = InstallLock::tryTake(support))) {
            emit messageChanged(waitingText);
            co_await QCoro::sleepFor(lockPoll);
            if (!self) {
                co_return std::nullopt;
            }
            if (stop->isStopped()) {
                co_return Ending{RackFailure{RackFailure::Kind::stopped, stoppedText}, notes,
                                 ownInstalled};
            }
        }
    } catch (const InstallError& error) {
        co_return Ending{RackFailure{RackFailure::Kind::install, error.errorDescription()}, notes,
                         ownInstalled};
    }
    // What a run that died left is finished or undone before this one stages anything.
    const QStringList folders = Recovery::stagingPlaces(run->installer.places, run->ownLocation);
    const InstallLock* held = &*lock;
    QFuture<void> recovery =
        QtConcurrent::run([folders, held] { Recovery::recover(folders, QDir::tempPath(), *held); });
    co_await recovery;
    if (!self) {
        co_return std::nullopt;
    }

    const OwnBundle ownBundle(run->ownBundles);
    for (qsizetype index = 0; index < run->queue.size(); ++index) {
        const CatalogItem& item = run->queue[index];
        const bool isOwn = run->ownUpdate == index;
        // Only the own entry itself may install over the running program; anything else
        // that claims to be it, or whose bundles or `replaces` would land on it, is refused
        // before it is even downloaded.
        const bool claimsOwn = run->own && OwnEntry::isClaimedBy(item, *run->own);
        if (!isOwn &&
            (claimsOwn || ownBundle.firstReaching(item, run->installer.places.applications))) {
            const RackFailure refused{RackFailure::Kind::install,
                                      InstallError::wrongContents(item.name).errorDescription()};
            co_return Ending{sayingMoved(refused, moved), notes, ownInstalled};
        }
        emit messageChanged(QStringLiteral("DOWNLOADING ") + item.name.toUpper());
        const Download::OnBytes onBytes = [self, done, total](std::int64_t bytes) {
            if (self) {
                emit self->progressed(static_cast<double>(done + bytes) / total);
            }
        };
        DownloadedFile zip;
        std::optional<RackFailure> failure;
        std::optional<DownloadError> downloadError;
        TransferLimits limits = run->limits;
        limits.maximumBytes = item.file.size;
        auto download = Download::get(item.file.url, onBytes, stop, limits);
        try {
            zip = co_await std::move(download);
        } catch (const DownloadError& error) {
            downloadError = error;
        } catch (const std::exception&) {
            // Anything else that ended the download (a file that could not be read, memory)
            // is worded as a failed download.
            failure =
                RackFailure{RackFailure::Kind::download, InstallStep::downloadFailed(item.name)};
        }
        if (!self) {
            if (!zip.path.isEmpty()) {
                QFile::remove(zip.path);
            }
            co_return std::nullopt;
        }
        if (downloadError) {
            failure = downloadFailure(item, *downloadError, m_options);
        }
        if (failure) {
            co_return Ending{sayingMoved(*failure, moved), notes, ownInstalled};
        }

        done += item.file.size;
        emit progressed(static_cast<double>(done) / total);
        emit messageChanged(QStringLiteral("INSTALLING ") + item.name.toUpper());

        const std::optional<QString> destination = isOwn ? run->ownLocation : std::nullopt;
        const Installer installer = run->installer;
        QFuture<InstallStep::Outcome> step = QtConcurrent::run([installer, item, zip, destination] {
            return InstallStep::run(installer, item, zip, destination);
        });
        const InstallStep::Outcome outcome = co_await step;
        QFile::remove(zip.path);
        if (!self) {
            co_return std::nullopt;
        }
        if (outcome.note) {
            moved.append(*outcome.note);
        }
        if (outcome.failure) {
            co_return Ending{sayingMoved(*outcome.failure, moved), notes, ownInstalled};
        }
        if (item.afterInstall) {
            notes.append(*item.afterInstall);
        }
        if (isOwn) {
            ownInstalled = true;
        }
    }
    co_return Ending{std::nullopt, moved + notes, ownInstalled};
}
