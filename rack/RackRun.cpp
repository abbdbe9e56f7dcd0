#include "CarriedNotes.h"
#include "Download.h"
#include "DownloadError.h"
#include "FailureSentences.h"
#include "HostCheck.h"
#include "InstallStep.h"
#include "OwnEntry.h"
#include "Rack.h"
#include "RoomCheck.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <installer/InstallError.h>
#include <installer/InstallLock.h>
#include <installer/OwnBundle.h>
#include <installer/Recovery.h>

namespace {

const QString stoppedText = QStringLiteral("Stopped. What was already installed stays.");
const QString waitingText = QStringLiteral("WAITING FOR THE OTHER OSTREL TO FINISH");
// How often a run waiting for another copy's install run looks whether it has ended.
constexpr std::chrono::milliseconds lockPoll{250};

// The sentence for a download that ended without a file. A file that could not be saved is
// explained by the temporary folder it was to be saved in.
QString downloadFailure(const CatalogItem& item, const DownloadError& error,
                        const RackOptions& options) {
    if (error.kind() == DownloadError::Case::stopped) {
        return stoppedText;
    }
    FailureSentences::TemporaryFolder temporary;
    if (error.kind() == DownloadError::Case::cantSave) {
        const QString folder = QDir::tempPath();
        const QFileInfo info(folder);
        temporary.writable = info.isDir() && info.isWritable();
        const std::optional<VolumeSpare::Volume> volume = options.volumeSpare(folder);
        temporary.fits = !volume || volume->spare >= item.file.size;
    }
    return FailureSentences::download(item.name, error, temporary);
}

// A failure's sentence followed by what the run moved to the Trash before it failed, which
// the user must hear about either way.
std::optional<QString> sayingMoved(const std::optional<QString>& failure,
                                   const QStringList& moved) {
    if (!failure || moved.isEmpty()) {
        return failure;
    }
    return QStringList{*failure, moved.join(QStringLiteral("\n\n"))}.join(QStringLiteral("\n\n"));
}

} // namespace

// What a run works on, fixed when it begins; the job never looks at the rack's queue again.
struct Rack::Run {
    QList<CatalogItem> queue;
    std::int64_t total = 1;
    // The program's own entry, and where in the queue its update is (none when not queued).
    std::optional<CatalogItem> own;
    std::optional<qsizetype> ownUpdate;
    std::optional<QString> ownLocation;
    // Where the program itself lives, which only its own entry may replace.
    QStringList ownBundles;
    Installer installer;
    TransferLimits limits;
};

void Rack::start() {
    if (m_phase.kind != Ready) {
        return;
    }
    const QList<CatalogItem> items = queue();
    if (items.isEmpty()) {
        return;
    }
    // Replacing an app replaces its plugin, so a host that may have it loaded is asked about.
    const bool replacesApps = std::any_of(items.begin(), items.end(), [&](const CatalogItem& item) {
        return item.kind == CatalogItem::Kind::app && (!m_ostrel || item.id != m_ostrel->item.id);
    });
    if (replacesApps) {
        askHostThenBegin();
        return;
    }
    begin();
}

QCoro::Task<> Rack::askHostThenBegin() {
    // START pressed again while the question is out asks nothing more.
    if (m_askingHost) {
        co_return;
    }
    m_askingHost = true;
    QPointer<Rack> self(this);
    // The process list may take its time or hang; the window goes on meanwhile.
    QFutureWatcher<std::optional<QString>> watcher;
    watcher.setFuture(QtConcurrent::run(m_options.openHost));
    const auto answered =
        co_await qCoro(&watcher, &QFutureWatcherBase::finished, HostCheck::answerLimit);
    if (!self) {
        co_return;
    }
    m_askingHost = false;
    // A refresh may have begun meanwhile; the press then counts for nothing.
    if (m_phase.kind != Ready) {
        co_return;
    }
    if (answered) {
        if (const std::optional<QString> host = watcher.result()) {
            setHostWarning(host);
            co_return;
        }
    }
    begin();
}

void Rack::stop() {
    if (m_phase.kind == Working && m_job) {
        m_job->stop();
    }
}

void Rack::begin() {
    // The host question can be answered after the phase has moved on; a second job must
    // never start beside a running one.
    if (m_phase.kind != Ready) {
        return;
    }
    auto run = std::make_shared<Run>();
    run->queue = queue();
    run->total = std::max<std::int64_t>(queueBytes(), 1);

    // Every volume the run writes to must have room: downloads, unpacking and placing may
    // each be on a disk of its own.
    const std::optional<qsizetype> ownUpdate =
        queuesOwnUpdate() ? std::optional<qsizetype>(run->queue.size() - 1) : std::nullopt;
    const QList<RoomCheck::Need> needs =
        RoomCheck::needs(run->queue, QDir::tempPath(), m_options.installer.places, ownUpdate,
                         m_options.runningBundle);
    if (const std::optional<RoomCheck::Shortage> shortage =
            RoomCheck::firstShort(needs, m_options.volumeSpare)) {
        setNotice(Notice{QStringLiteral("NOT ENOUGH ROOM"), RoomCheck::sentence(*shortage)});
        return;
    }

    setPhase(Phase::working());
    setProgress(0);
    if (m_ostrel) {
        run->own = m_ostrel->item;
    }
    run->ownUpdate = ownUpdate;
    run->ownLocation = m_options.runningBundle;
    run->installer = m_options.installer;
    run->ownBundles =
        OwnBundle::locations(run->installer.places.applications, run->ownLocation, run->own);
    run->limits = m_options.transferLimits(m_options.downloadIdleLimit);
    m_job = std::make_shared<StopToken>();
    runJob(run, m_job);
}

QCoro::Task<> Rack::runJob(std::shared_ptr<const Run> run, std::shared_ptr<StopToken> stop) {
    QPointer<Rack> self(this);
    std::int64_t done = 0;
    QStringList notes;
    // Where folders in the way went, said at the finish however the run ends.
    QStringList moved;
    const auto total = static_cast<double>(run->total);

    // One install run at a time among all copies of the program: a second copy waits, saying
    // so, until the first has finished (or the user stops it), then installs.
    std::optional<InstallLock> lock;
    const QString support = run->installer.places.support;
    try {
        while (!(lock = InstallLock::tryTake(support))) {
            setMessage(waitingText);
            co_await QCoro::sleepFor(lockPoll);
            if (!self) {
                co_return;
            }
            if (stop->isStopped()) {
                finish(stoppedText, notes);
                co_return;
            }
        }
    } catch (const InstallError& error) {
        finish(error.errorDescription(), notes);
        co_return;
    }
    // What a run that died left is finished or undone before this one stages anything.
    const QStringList folders = Recovery::stagingPlaces(run->installer.places, run->ownLocation);
    const InstallLock* held = &*lock;
    QFuture<void> recovery =
        QtConcurrent::run([folders, held] { Recovery::recover(folders, QDir::tempPath(), *held); });
    co_await recovery;
    if (!self) {
        co_return;
    }

    for (qsizetype index = 0; index < run->queue.size(); ++index) {
        const CatalogItem& item = run->queue[index];
        const bool isOwn = run->ownUpdate == index;
        // Only the own entry itself may install over the running program; anything else
        // that claims to be it, or whose bundles or `replaces` would land on it, is refused
        // before it is even downloaded.
        const bool claimsOwn = run->own && OwnEntry::isClaimedBy(item, *run->own);
        if (!isOwn &&
            (claimsOwn ||
             OwnBundle::firstReaching(item, run->installer.places.applications, run->ownBundles))) {
            finish(sayingMoved(InstallError::wrongContents(item.name).errorDescription(), moved),
                   notes);
            co_return;
        }
        setMessage(QStringLiteral("DOWNLOADING ") + item.name.toUpper());
        const Download::OnBytes onBytes = [self, done, total](std::int64_t bytes) {
            if (self) {
                self->setProgress(static_cast<double>(done + bytes) / total);
            }
        };
        DownloadedFile zip;
        std::optional<QString> failure;
        std::optional<DownloadError> downloadError;
        TransferLimits limits = run->limits;
        limits.maximumBytes = item.file.size;
        auto download = Download::get(item.file.url, onBytes, stop, limits);
        try {
            zip = co_await std::move(download);
        } catch (const DownloadError& error) {
            downloadError = error;
        } catch (...) {
            failure = InstallStep::downloadFailed(item.name);
        }
        if (!self) {
            if (!zip.path.isEmpty()) {
                QFile::remove(zip.path);
            }
            co_return;
        }
        if (downloadError) {
            failure = downloadFailure(item, *downloadError, m_options);
        }
        if (failure) {
            finish(sayingMoved(failure, moved), notes);
            co_return;
        }

        done += item.file.size;
        setProgress(static_cast<double>(done) / total);
        setMessage(QStringLiteral("INSTALLING ") + item.name.toUpper());

        const std::optional<QString> destination = isOwn ? run->ownLocation : std::nullopt;
        const Installer installer = run->installer;
        QFuture<InstallStep::Outcome> step = QtConcurrent::run([installer, item, zip, destination] {
            return InstallStep::run(installer, item, zip, destination);
        });
        const InstallStep::Outcome outcome = co_await step;
        QFile::remove(zip.path);
        if (!self) {
            co_return;
        }
        if (outcome.note) {
            moved.append(*outcome.note);
        }
        if (outcome.failure) {
            finish(sayingMoved(outcome.failure, moved), notes);
            co_return;
        }
        if (item.afterInstall) {
            notes.append(*item.afterInstall);
        }
        if (isOwn) {
            m_willRelaunch = true;
        }
    }
    finish(std::nullopt, moved + notes);
}

void Rack::finish(const std::optional<QString>& failure, const QStringList& notes) {
    setPhase(Phase::ready());
    setMessage(QString());
    setProgress(0);
    m_job.reset();

    if (m_willRelaunch && !failure) {
        // The notes go with the relaunch to the next copy, which shows them. Notes that cannot
        // be kept are shown here instead, and the new copy starts with the next start.
        const QString support = m_options.installer.places.support;
        const bool carried = notes.isEmpty() || CarriedNotes::keep(support, notes, m_options.now());
        if (carried && relaunch(std::nullopt)) {
            return;
        }
        if (!notes.isEmpty()) {
            CarriedNotes::drop(support);
        }
    }
    if (!failure) {
        if (!notes.isEmpty()) {
            setNotice(Notice{QStringLiteral("ALL IN"), notes.join(QStringLiteral("\n\n"))});
        }
    } else {
        setNotice(Notice{QStringLiteral("NOT FINISHED"), *failure});
    }
    refresh();
}
