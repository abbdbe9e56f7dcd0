#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QObject>
#include <catalog/Catalog.h>
#include <cstdint>
#include <optional>
#include <rack/RackFailure.h>
#include <rack/RackOptions.h>

// One look at the product list for the rack: the signed list and its signature fetched under
// the transfer limits, what dead runs left put right before any row reads what is installed,
// and the list verified and judged fresh. The rack applies what it finds.
class RackRefresh : public QObject {
    Q_OBJECT

public:
    // A list good to show, or why there is none.
    struct Outcome {
        std::optional<Catalog> catalog;
        // What the rows are worked out with: its plugin listing is taken for this look.
        Installer installer;
        // The clock and the newest list accepted before, for remembering this one.
        std::int64_t now = 0;
        std::optional<std::int64_t> highest;
        std::optional<RackFailure> failure;
    };

    // The options are the rack's and outlive this.
    explicit RackRefresh(const RackOptions& options, QObject* parent = nullptr);

    // Starts recovering what dead runs left, on a worker, the first time only.
    void recoverOnce();
    // Empty when this went away meanwhile.
    QCoro::Task<std::optional<Outcome>> look();
    // Keeps the shown list's publication time as the newest accepted, when it is newer.
    void remember(const Outcome& outcome) const;

private:
    // Fills in the verified list, or why it is refused.
    void judge(const QByteArray& catalog, const QByteArray& signature, Outcome& outcome) const;

    const RackOptions& m_options;
    QNetworkAccessManager m_network;
    // What dead runs left, recovered on a worker from the first refresh on.
    std::optional<QFuture<void>> m_recovery;
};
