#include "Rack.h"

#include "CarriedNotes.h"

#include <algorithm>

Rack::Rack(QObject* parent) : Rack(RackOptions(), parent) {}

Rack::Rack(RackOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
    // Every catalog fetch goes to the server; nothing is cached between refreshes.
    m_network.setCache(nullptr);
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

void Rack::setRows(const QList<RackItem>& items, const QSet<QString>& ticked) {
    const bool itemsDiffer =
        !std::equal(m_items.begin(), m_items.end(), items.begin(), items.end());
    const bool ticksDiffer = m_ticked != ticked;
    if (!itemsDiffer && !ticksDiffer) {
        return;
    }
    // Both are stored before either is announced, so a listener sees rows and ticks agree.
    if (itemsDiffer) {
        m_items = items;
    }
    if (ticksDiffer) {
        m_ticked = ticked;
    }
    if (itemsDiffer) {
        emit itemsChanged();
    }
    if (ticksDiffer) {
        emit tickedChanged();
    }
    noteRows();
}

void Rack::setComing(const QList<ComingItem>& coming) {
    if (m_coming != coming) {
        m_coming = coming;
        emit comingChanged();
    }
}

void Rack::setOstrel(const std::optional<RackItem>& ostrel) {
    if (m_ostrel != ostrel) {
        m_ostrel = ostrel;
        emit ostrelChanged();
        noteQueue();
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

void Rack::setHostWarning(const std::optional<QString>& name) {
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

void Rack::noteRows() {
    m_itemModel.update(m_items, m_ticked);
    noteQueue();
}

// The queue is derived from rows, ticks and the own entry; it is announced only when what
// START would install really changed.
void Rack::noteQueue() {
    QList<CatalogItem> now = queue();
    if (now != m_lastQueue) {
        m_lastQueue = std::move(now);
        emit queueChanged();
    }
}

QList<ComingRow> Rack::comingRows() const {
    QList<ComingRow> rows;
    rows.reserve(m_coming.size());
    for (const ComingItem& item : m_coming) {
        rows.append(ComingRow(item));
    }
    return rows;
}
