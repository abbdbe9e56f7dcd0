/*
 * Keeps the rows, the ticks and the program's own entry, and derives the list model's contents and
 * the install queue from them. Setting a value equal to the stored one emits nothing. A change of
 * rows or ticks goes through noteRows, which updates the model and then calls noteQueue; a new own
 * entry goes to noteQueue directly. Readers such as queueBytes use the stored queue instead of
 * working it out again.
 */
#include "RackSelection.h"

#include <algorithm>
#include <limits>

namespace {

std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    // Compared by subtraction because a + b itself could overflow, which is undefined for signed
    // integers. With a = most - 5 and b = 10, a is above most - 10, so the result stays at most.
    if (b > 0 && a > most - b) {
        return most;
    }
    if (b < 0 && a < least - b) {
        return least;
    }
    return a + b;
}

} // namespace

RackSelection::RackSelection(MustMove ownMustMove, QObject* parent)
    : QObject(parent), m_ownMustMove(std::move(ownMustMove)) {}

void RackSelection::setRows(const QList<RackItem>& items, const QSet<QString>& ticked) {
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
    // While these two signals go out, queue() still holds the earlier result; a listener that
    // needs the new one waits for queueChanged.
    if (itemsDiffer) {
        emit itemsChanged();
    }
    if (ticksDiffer) {
        emit tickedChanged();
    }
    noteRows();
}

void RackSelection::setOstrel(const std::optional<RackItem>& ostrel) {
    if (m_ostrel != ostrel) {
        m_ostrel = ostrel;
        emit ostrelChanged();
        noteQueue();
    }
}

void RackSelection::toggle(const QString& id) {
    if (!m_ticked.remove(id)) {
        m_ticked.insert(id);
    }
    emit tickedChanged();
    noteRows();
}

void RackSelection::noteRows() {
    m_model.update(m_items, m_ticked);
    noteQueue();
}

// The queue is derived from rows, ticks and the own entry; it is announced only when what
// START would install really changed.
void RackSelection::noteQueue() {
    QList<CatalogItem> now = queueNow();
    if (now != m_queue) {
        m_queue = std::move(now);
        emit queueChanged();
    }
}

QList<CatalogItem> RackSelection::queueNow() const {
    QList<CatalogItem> items;
    for (const RackItem& row : m_items) {
        if (row.status.isInstallable() && m_ticked.contains(row.item.id)) {
            items.append(row.item);
        }
        // Expansions are queued on their own ticks, whether or not the parent is.
        for (const RackItem& expansion : row.expansions) {
            if (expansion.status.isInstallable() && m_ticked.contains(expansion.item.id)) {
                items.append(expansion.item);
            }
        }
    }
    // Must stay last: Rack::begin takes the queue's final index as that of the own update.
    if (queuesOwnUpdate()) {
        items.append(m_ostrel->item);
    }
    return items;
}

bool RackSelection::queuesOwnUpdate() const {
    return m_ostrel && m_ostrel->status.isInstallable() && !m_ownMustMove();
}

std::int64_t RackSelection::queueBytes() const {
    std::int64_t sum = 0;
    for (const CatalogItem& item : queue()) {
        sum = saturatingSum(sum, item.file.size);
    }
    return sum;
}

// The pointer leads into the stored rows or own entry, so it must not be kept across setRows or
// setOstrel.
const CatalogItem* RackSelection::find(const QString& id) const {
    for (const RackItem& row : m_items) {
        if (row.item.id == id) {
            return &row.item;
        }
        for (const RackItem& expansion : row.expansions) {
            if (expansion.item.id == id) {
                return &expansion.item;
            }
        }
    }
    if (m_ostrel && m_ostrel->item.id == id) {
        return &m_ostrel->item;
    }
    return nullptr;
}
