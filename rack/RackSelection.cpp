#include "Rack.h"

#include <QtConcurrent/QtConcurrentMap>
#include <limits>
#include <ostrel/BuildSettings.h>

namespace {

RackItem rowFor(const Installer& installer, const Installer::Records& installed,
                const CatalogItem& item) {
    RackItem row{item, installer.status(item, installed), {}};
    for (const CatalogItem& expansion : item.expansions.value_or(QList<CatalogItem>())) {
        row.expansions.append(rowFor(installer, installed, expansion));
    }
    return row;
}

std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > most - b) {
        return most;
    }
    if (b < 0 && a < least - b) {
        return least;
    }
    return a + b;
}

} // namespace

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
            if (expansion.status.kind() == ItemStatus::Case::update) {
                ticks.insert(expansion.item.id);
            }
        }
    }

    setRows(rows, ticks);
    setComing(catalog.coming.value_or(QList<ComingItem>()));
    setOstrel(own);
}

void Rack::toggle(const QString& id) {
    if (m_phase.kind != Ready) {
        return;
    }
    if (!m_ticked.remove(id)) {
        m_ticked.insert(id);
    }
    emit tickedChanged();
    noteRows();
}

QList<CatalogItem> Rack::queue() const {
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
    if (queuesOwnUpdate()) {
        items.append(m_ostrel->item);
    }
    return items;
}

bool Rack::queuesOwnUpdate() const {
    return m_ostrel && m_ostrel->status.isInstallable() && !ostrelMustMove();
}

std::int64_t Rack::queueBytes() const {
    std::int64_t sum = 0;
    for (const CatalogItem& item : queue()) {
        sum = saturatingSum(sum, item.file.size);
    }
    return sum;
}

const CatalogItem* Rack::findItem(const QString& id) const {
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
