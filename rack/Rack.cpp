#include "Rack.h"

#include "FailureSentences.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <installer/detection/OwnBundle.h>
#include <ostrel/BuildSettings.h>
#include <rack/run/CarriedNotes.h>
#include <rack/run/HostCheck.h>
#include <rack/run/OwnEntry.h>
#include <rack/run/RoomCheck.h>

namespace {

// A product's row, with its expansions' rows, as the records and the disk say.
RackItem rowFor(const Installer& installer, const Installer::Records& installed,
                const CatalogItem& item) {
    RackItem row{item, installer.status(item, installed), {}};
    for (const CatalogItem& expansion : item.expansions.value_or(QList<CatalogItem>())) {
        row.expansions.append(rowFor(installer, installed, expansion));
    }
    return row;
}

} // namespace

Rack::Rack(QObject* parent) : Rack(RackOptions(), parent) {}

Rack::Rack(RackOptions options, QObject* parent)
    : RackInterface(parent), m_options(std::move(options)), m_refresh(m_options), m_run(m_options),
      m_selection([this] { return ostrelMustMove(); }) {
    connect(&m_selection, &RackSelection::itemsChanged, this, &Rack::itemsChanged);
    connect(&m_selection, &RackSelection::tickedChanged, this, &Rack::tickedChanged);
    connect(&m_selection, &RackSelection::ostrelChanged, this, &Rack::ostrelChanged);
    connect(&m_selection, &RackSelection::queueChanged, this, &Rack::queueChanged);
    connect(&m_run, &RackRun::messageChanged, this, &Rack::setMessage);
    connect(&m_run, &RackRun::progressed, this, &Rack::setProgress);
    showCarriedNotes();
}

Rack::~Rack() {
    if (m_job) {
        m_job->stop();
        // The job is given up, not awaited: the program ends now, and a file of the job would
        // stay behind. What an install step leaves is for recovery at the next start.
        m_job->removeOwned();
    }
}

void Rack::showCarriedNotes() {
    const QString support = m_options.installer.places.support;
    if (support.isEmpty()) {
        return;
    }
    const std::optional<QStringList> notes = CarriedNotes::read(support, m_options.now());
    if (notes && !notes->isEmpty()) {
        setNotice(Notice{QStringLiteral("ALL IN"), notes->join(QStringLiteral("\n\n"))});
    }
    // Shown or stale or not ours to read: no later start shows them again.
    CarriedNotes::drop(support);
}

void Rack::setPhase(const Phase& phase) {
    if (m_phase != phase) {
        m_phase = phase;
        emit phaseChanged();
    }
}

void Rack::setComing(const QList<ComingItem>& coming) {
    if (m_coming != coming) {
        m_coming = coming;
        emit comingChanged();
    }
}

void Rack::setProgress(double progress) {
    // Numeric inequality, so a NaN always counts as a change.
    if (progress != m_progress) {
        m_progress = progress;
        emit progressChanged();
    }
}

void Rack::setMessage(const QString& message) {
    if (m_message != message) {
        m_message = message;
        emit messageChanged();
    }
}

void Rack::setHostWarning(const QString& name) {
    if (m_hostWarning != name) {
        m_hostWarning = name;
        emit hostWarningChanged();
    }
}

void Rack::setNotice(const std::optional<Notice>& notice) {
    if (m_notice != notice) {
        m_notice = notice;
        emit noticeChanged();
    }
}

void Rack::toggle(const QString& id) {
    if (m_phase.kind != Ready) {
        return;
    }
    m_selection.toggle(id);
}

QList<ComingRow> Rack::comingRows() const {
    return ComingRow::of(m_coming);
}

void Rack::refresh() {
    if (m_phase.kind == Working) {
        return;
    }
    setPhase(Phase::loading());
    setMessage(QString());
    m_refresh.recoverOnce();
    // Not kept and never cancelled: a second refresh races the first, and whichever ends
    // last decides the phase.
    fetchCatalog();
}

QCoro::Task<> Rack::fetchCatalog() {
    QPointer<Rack> self(this);
    auto looking = m_refresh.look();
    const std::optional<RackRefresh::Outcome> outcome = co_await std::move(looking);
    if (!self || !outcome) {
        co_return;
    }
    std::optional<RackFailure> failure = outcome->failure;
    if (!failure) {
        try {
            apply(*outcome->catalog, outcome->installer);
            m_refresh.remember(*outcome);
        } catch (const std::exception&) {
            // The rows' detection failing: the user can only try again, as after a broken
            // connection.
            failure = RackFailure{RackFailure::Kind::unreadable,
                                  FailureSentences::productList(AnswerFault::other, 0)};
        }
    }
    setPhase(failure ? Phase::offline(failure->sentence) : Phase::ready());
}

void Rack::apply(const Catalog& catalog, const Installer& installer) {
    // Read once for the whole catalog: every pack row looks its record up in it.
    const Installer::Records installed = installer.records();

    // Status detection reads a few files per product; the products are independent of each
    // other, so they are worked out side by side (in catalog order in the result).
    const QList<RackItem> rows =
        QtConcurrent::blockingMapped(catalog.products, [&](const CatalogItem& product) {
            return rowFor(installer, installed, product);
        });

    std::optional<RackItem> own;
    if (catalog.ostrel) {
        // A program not run from a bundle (a build run in place) cannot replace itself, so
        // its own entry counts as current.
        const ItemStatus status =
            m_options.runningBundle
                ? installer.appStatus(*catalog.ostrel, *m_options.runningBundle)
                : ItemStatus::upToDate(QString::fromUtf8(BuildSettings::programVersion));
        own = RackItem{*catalog.ostrel, status, {}};
    }

    QSet<QString> ticks;
    for (const RackItem& row : rows) {
        if (row.status.isInstallable()) {
            ticks.insert(row.item.id);
        }
        for (const RackItem& expansion : row.expansions) {
            if (expansion.status.kind() == ItemStatus::Case::Update) {
                ticks.insert(expansion.item.id);
            }
        }
    }

    m_selection.setRows(rows, ticks);
    setComing(catalog.coming.value_or(QList<ComingItem>()));
    m_selection.setOstrel(own);
}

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
        return item.kind == CatalogItem::Kind::app && (!ostrel() || item.id != ostrel()->item.id);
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
            setHostWarning(*host);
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
    auto run = std::make_shared<RackRun::Plan>();
    run->queue = queue();
    run->total = std::max<std::int64_t>(queueBytes(), 1);

    // Every volume the run writes to must have room: downloads, unpacking and placing may
    // each be on a disk of its own.
    const std::optional<qsizetype> ownUpdate = m_selection.queuesOwnUpdate()
                                                   ? std::optional<qsizetype>(run->queue.size() - 1)
                                                   : std::nullopt;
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
    if (ostrel()) {
        run->own = ostrel()->item;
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

QCoro::Task<> Rack::runJob(std::shared_ptr<const RackRun::Plan> plan,
                           std::shared_ptr<StopToken> stop) {
    QPointer<Rack> self(this);
    auto working = m_run.work(std::move(plan), std::move(stop));
    const std::optional<RackRun::Ending> ending = co_await std::move(working);
    if (!self || !ending) {
        co_return;
    }
    if (ending->ownInstalled) {
        m_willRelaunch = true;
    }
    finish(ending->failure, ending->notes);
}

void Rack::finish(const std::optional<RackFailure>& failure, const QStringList& notes) {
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
        setNotice(Notice{QStringLiteral("NOT FINISHED"), failure->sentence});
    }
    refresh();
}

// The actions that reach the desktop: the program's own move and the pages it opens.

namespace {

const QString notMovedTitle = QStringLiteral("NOT MOVED");
const QString notMovedText =
    QStringLiteral("Ostrel couldn't copy itself there. Quit Ostrel, then drag it to your "
                   "Applications folder in Finder and open it from there.");

} // namespace

std::optional<QString> Rack::openHost() {
    return HostCheck::openHost();
}

bool Rack::ostrelMustMove() const {
    return m_options.runningBundle &&
           m_options.runningBundle->contains(QLatin1String("/AppTranslocation/"));
}

void Rack::moveToApplications() {
    moveSelf();
}

QCoro::Task<> Rack::moveSelf() {
    QPointer<Rack> self(this);
    const Installer installer = m_options.installer;
    const std::optional<QString> bundle = m_options.runningBundle;
    QFuture<std::optional<QString>> copy =
        QtConcurrent::run([installer, bundle]() -> std::optional<QString> {
            if (!bundle) {
                return std::nullopt;
            }
            try {
                return installer.moveToApplications(*bundle);
            } catch (const std::exception&) {
                // Any failure of the copy ends in the same advice to move it by hand.
                return std::nullopt;
            }
        });
    const std::optional<QString> moved = co_await copy;
    if (!self) {
        co_return;
    }
    if (moved) {
        relaunch(moved);
    } else {
        setNotice(Notice{notMovedTitle, notMovedText});
    }
}

bool Rack::relaunch(const std::optional<QString>& bundle) {
    return m_options.desktop->relaunch(bundle ? *bundle
                                              : m_options.runningBundle.value_or(QString()));
}

void Rack::open(const CatalogItem& item) {
    if (item.kind == CatalogItem::Kind::pack) {
        m_options.desktop->reveal(
            QDir(m_options.installer.places.packs).filePath(item.folder.value_or(item.name)));
        return;
    }
    const QList<AppPart> parts = item.appParts();
    if (parts.isEmpty()) {
        return;
    }
    m_options.desktop->openApplication(
        QDir(m_options.installer.places.applications).filePath(parts.first().path));
}

void Rack::open(const ComingItem& item) {
    if (!item.link) {
        return;
    }
    const QUrl url(*item.link, QUrl::StrictMode);
    // The address's scheme must be written exactly "https"; the parser would lower-case it.
    if (!url.isValid() || !item.link->startsWith(QLatin1String("https:")) ||
        url.scheme() != QLatin1String("https")) {
        return;
    }
    const QString domain = QString::fromUtf8(BuildSettings::webDomain);
    const QString host = url.host();
    if (host != domain && !host.endsWith(QLatin1Char('.') + domain)) {
        return;
    }
    m_options.desktop->openURL(url);
}

void Rack::openItem(const QString& id) {
    if (const CatalogItem* item = m_selection.find(id)) {
        open(*item);
    }
}

void Rack::openComing(const QString& id) {
    for (const ComingItem& item : m_coming) {
        if (item.id == id) {
            open(item);
            return;
        }
    }
}
