#include "RackRefresh.h"

#include "CatalogFreshness.h"

#include <QCoroFuture>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <catalog/CatalogError.h>
#include <installer/systemtools/RegistrySnapshot.h>
#include <rack/FailureSentences.h>
#include <rack/download/AnswerFault.h>
#include <rack/download/ReplyBody.h>

namespace {

// A whole good answer's body, or why there is none.
struct Fetched {
    QByteArray body;
    std::optional<RackFailure> failure;
};

QUrl signatureURL(const QUrl& catalog) {
    return catalog.resolved(QUrl(QStringLiteral("catalog.sig")));
}

// The body is gathered as it arrives and the transfer ended as soon as it passes the limits,
// so a server that sends without end costs at most the limit in memory.
QCoro::Task<Fetched> fetch(QNetworkAccessManager& network, QUrl url, TransferLimits limits) {
    QNetworkReply* reply = network.get(ReplyBody::request(url, limits));
    Fetched fetched;
    const ReplyBody::Sink gather = [&fetched](const QByteArray& piece) {
        fetched.body.append(piece);
        return true;
    };
    auto reading = ReplyBody::read(reply, limits, gather);
    const ReplyBody::End end = co_await std::move(reading);
    const int status = answerStatusOf(reply);
    if (end != ReplyBody::End::finished || reply->error() != QNetworkReply::NoError ||
        status != 200) {
        // Why it failed, when the answer itself says.
        const AnswerFault fault =
            end == ReplyBody::End::finished ? answerFaultOf(reply) : AnswerFault::other;
        fetched.body.clear();
        fetched.failure = RackFailure{RackFailure::Kind::unreachable,
                                      FailureSentences::productList(fault, status)};
    }
    reply->deleteLater();
    co_return fetched;
}

} // namespace

RackRefresh::RackRefresh(const RackOptions& options, QObject* parent)
    : QObject(parent), m_options(options) {
    // Every catalog fetch goes to the server; nothing is cached between refreshes.
    m_network.setCache(nullptr);
}

void RackRefresh::recoverOnce() {
    // Recovery may take a while with large leftovers: it runs beside the window and the
    // catalog fetch, never before the window opens.
    if (!m_recovery) {
        m_recovery = QtConcurrent::run(m_options.recoverDeadRuns, m_options.installer.places,
                                       m_options.runningBundle);
    }
}

QCoro::Task<std::optional<RackRefresh::Outcome>> RackRefresh::look() {
    QPointer<RackRefresh> self(this);
    const QUrl catalogURL = m_options.catalogURL;
    TransferLimits limits = m_options.transferLimits(m_options.fetchTimeout);
    limits.deadline = m_options.catalogDeadline;

    // One listing of the plugin registry answers every plugin question of this catalog: a
    // tool run per plugin would hold the window for seconds with hundreds of products. It is
    // taken on a worker while the catalog downloads, so the window does not wait for it; a
    // practice run that leaves the registry alone never takes it.
    Outcome outcome;
    outcome.installer = m_options.installer.withRegistrySnapshot();
    const Installer& installer = outcome.installer;
    if (installer.registry && (!installer.places.isPretend || installer.checksPluginsAnyway)) {
        QThreadPool::globalInstance()->start([registry = installer.registry] { registry->take(); });
    }

    // Both files are fetched before either answer is judged.
    limits.maximumBytes = m_options.catalogByteLimit;
    auto catalogFetch = fetch(m_network, catalogURL, limits);
    const Fetched catalog = co_await std::move(catalogFetch);
    if (!self) {
        co_return std::nullopt;
    }
    limits.maximumBytes = m_options.signatureByteLimit;
    auto signatureFetch = fetch(m_network, signatureURL(catalogURL), limits);
    const Fetched signature = co_await std::move(signatureFetch);
    if (!self) {
        co_return std::nullopt;
    }

    // Rows read what is installed only once what dead runs left is put right.
    if (!m_recovery->isFinished()) {
        QFuture<void> recovery = *m_recovery;
        co_await recovery;
        if (!self) {
            co_return std::nullopt;
        }
    }

    outcome.failure = catalog.failure ? catalog.failure : signature.failure;
    if (!outcome.failure) {
        judge(catalog.body, signature.body, outcome);
    }
    co_return outcome;
}

void RackRefresh::judge(const QByteArray& catalog, const QByteArray& signature,
                        Outcome& outcome) const {
    using Kind = RackFailure::Kind;
    const QString support = m_options.installer.places.support;
    try {
        Catalog verified = Catalog::verified(catalog, signature, m_options.publicKey);
        // A list the maker really signed can still be an old one served again, or one held
        // back past its end: refused with a sentence that points at the clock or the server.
        outcome.now = m_options.now();
        outcome.highest = CatalogFreshness::highestAccepted(support, outcome.now);
        const CatalogFreshness::Verdict verdict =
            CatalogFreshness::judge(verified, outcome.highest, outcome.now);
        if (verdict != CatalogFreshness::Verdict::fresh) {
            const Kind kind = verdict == CatalogFreshness::Verdict::rolledBack
                                  ? Kind::staleCatalog
                                  : Kind::expiredCatalog;
            outcome.failure = RackFailure{kind, CatalogFreshness::refusalText(verdict)};
            return;
        }
        outcome.catalog = std::move(verified);
    } catch (const CatalogError& error) {
        outcome.failure = RackFailure{Kind::badSignature, error.errorDescription()};
    } catch (const std::exception&) {
        // A signed document that cannot be read: the user can only try again, as after a
        // broken connection.
        outcome.failure =
            RackFailure{Kind::unreadable, FailureSentences::productList(AnswerFault::other, 0)};
    }
}

void RackRefresh::remember(const Outcome& outcome) const {
    const std::optional<std::int64_t> published = outcome.catalog->published;
    if (CatalogFreshness::isWorthKeeping(published, outcome.highest, outcome.now)) {
        // A file that cannot be written only weakens the next check; the list is good.
        CatalogFreshness::remember(m_options.installer.places.support, *published);
    }
}
