#include "AnswerFault.h"
#include "CatalogFreshness.h"
#include "FailureSentences.h"
#include "Rack.h"
#include "ReplyBody.h"

#include <QCoroFuture>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <catalog/CatalogError.h>
#include <installer/RegistrySnapshot.h>

namespace {

struct Fetched {
    QByteArray body;
    bool ok = false;
    // Why it is not ok, when the answer itself says.
    AnswerFault fault = AnswerFault::other;
    int status = 0;
};

// Thrown inside the refresh for any answer that is not a complete 200, with the sentence that
// says why.
struct BadServerResponse {
    QString sentence;
};

BadServerResponse badServerResponse(const Fetched& catalog, const Fetched& signature) {
    const Fetched& failed = catalog.ok ? signature : catalog;
    return {FailureSentences::productList(failed.fault, failed.status)};
}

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
    fetched.ok = end == ReplyBody::End::finished && reply->error() == QNetworkReply::NoError &&
                 answerStatusOf(reply) == 200;
    if (!fetched.ok) {
        fetched.body.clear();
        fetched.fault = end == ReplyBody::End::finished ? answerFaultOf(reply) : AnswerFault::other;
        fetched.status = answerStatusOf(reply);
    }
    reply->deleteLater();
    co_return fetched;
}

} // namespace

void Rack::refresh() {
    if (m_phase.kind == Working) {
        return;
    }
    setPhase(Phase::loading());
    setMessage(QString());
    // Recovery may take a while with large leftovers: it runs beside the window and the
    // catalog fetch, never before the window opens.
    if (!m_recovery) {
        m_recovery = QtConcurrent::run(m_options.recoverDeadRuns, m_options.installer.places,
                                       m_options.runningBundle);
    }
    // Not kept and never cancelled: a second refresh races the first, and whichever ends
    // last decides the phase.
    fetchCatalog();
}

QCoro::Task<> Rack::fetchCatalog() {
    QPointer<Rack> self(this);
    const QUrl catalogURL = m_options.catalogURL;
    const QString publicKey = m_options.publicKey;
    const QString support = m_options.installer.places.support;
    TransferLimits limits = m_options.transferLimits(m_options.fetchTimeout);
    limits.deadline = m_options.catalogDeadline;

    // One listing of the plugin registry answers every plugin question of this catalog: a
    // tool run per plugin would hold the window for seconds with hundreds of products. It is
    // taken on a worker while the catalog downloads, so the window does not wait for it; a
    // practice run that leaves the registry alone never takes it.
    const Installer installer = m_options.installer.withRegistrySnapshot();
    if (installer.registry && (!installer.places.isPretend || installer.checksPluginsAnyway)) {
        QThreadPool::globalInstance()->start([registry = installer.registry] { registry->take(); });
    }

    // Both files are fetched before either answer is judged.
    limits.maximumBytes = m_options.catalogByteLimit;
    auto catalogFetch = fetch(m_network, catalogURL, limits);
    const Fetched catalog = co_await std::move(catalogFetch);
    if (!self) {
        co_return;
    }
    limits.maximumBytes = m_options.signatureByteLimit;
    auto signatureFetch = fetch(m_network, signatureURL(catalogURL), limits);
    const Fetched signature = co_await std::move(signatureFetch);
    if (!self) {
        co_return;
    }

    // Rows read what is installed only once what dead runs left is put right.
    if (!m_recovery->isFinished()) {
        QFuture<void> recovery = *m_recovery;
        co_await recovery;
        if (!self) {
            co_return;
        }
    }

    try {
        if (!catalog.ok || !signature.ok) {
            throw badServerResponse(catalog, signature);
        }
        const Catalog verified = Catalog::verified(catalog.body, signature.body, publicKey);
        // A list the maker really signed can still be an old one served again, or one held
        // back past its end: refused with a sentence that points at the clock or the server.
        const std::int64_t now = m_options.now();
        const std::optional<std::int64_t> highest = CatalogFreshness::highestAccepted(support, now);
        const CatalogFreshness::Verdict verdict = CatalogFreshness::judge(verified, highest, now);
        if (verdict != CatalogFreshness::Verdict::fresh) {
            setPhase(Phase::offline(CatalogFreshness::refusalText(verdict)));
            co_return;
        }
        apply(verified, installer);
        if (CatalogFreshness::isWorthKeeping(verified.published, highest, now)) {
            // A file that cannot be written only weakens the next check; the list is good.
            CatalogFreshness::remember(support, *verified.published);
        }
        setPhase(Phase::ready());
    } catch (const CatalogError& error) {
        setPhase(Phase::offline(error.errorDescription()));
    } catch (const BadServerResponse& failure) {
        setPhase(Phase::offline(failure.sentence));
    } catch (...) {
        setPhase(Phase::offline(FailureSentences::productList(AnswerFault::other, 0)));
    }
}
