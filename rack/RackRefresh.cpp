#include "Rack.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <catalog/CatalogError.h>

namespace {

const QString cantReach =
    QStringLiteral("Ostrel can't reach the product list. Check your internet and try again.");

struct Fetched {
    QByteArray body;
    bool ok = false;
};

// Thrown inside the refresh for any answer that is not a complete 200.
struct BadServerResponse {};

QUrl signatureURL(const QUrl& catalog) {
    return catalog.resolved(QUrl(QStringLiteral("catalog.sig")));
}

QCoro::Task<Fetched> fetch(QNetworkAccessManager& network, QUrl url,
                           std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    QNetworkReply* reply = network.get(request);
    co_await qCoro(reply).waitForFinished();
    Fetched fetched;
    fetched.body = reply->readAll();
    fetched.ok = reply->error() == QNetworkReply::NoError &&
                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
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
    // Not kept and never cancelled: a second refresh races the first, and whichever ends
    // last decides the phase.
    fetchCatalog();
}

QCoro::Task<> Rack::fetchCatalog() {
    QPointer<Rack> self(this);
    const QUrl catalogURL = m_options.catalogURL;
    const auto timeout = m_options.fetchTimeout;
    const QString publicKey = m_options.publicKey;

    // Both files are fetched before either answer is judged.
    auto catalogFetch = fetch(m_network, catalogURL, timeout);
    const Fetched catalog = co_await std::move(catalogFetch);
    if (!self) {
        co_return;
    }
    auto signatureFetch = fetch(m_network, signatureURL(catalogURL), timeout);
    const Fetched signature = co_await std::move(signatureFetch);
    if (!self) {
        co_return;
    }

    try {
        if (!catalog.ok || !signature.ok) {
            throw BadServerResponse();
        }
        apply(Catalog::verified(catalog.body, signature.body, publicKey));
        setPhase(Phase::ready());
    } catch (const CatalogError& error) {
        setPhase(Phase::offline(error.errorDescription()));
    } catch (...) {
        setPhase(Phase::offline(cantReach));
    }
}
