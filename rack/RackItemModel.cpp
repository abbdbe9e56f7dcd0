/*
 * Keeps the product rows for the views and merges each new list into them with narrow change
 * signals. Surplus rows are removed first, then the new list is walked to place, insert or refresh
 * rows. Ticks are held apart from the items, by id, and joined to them only when a row value is
 * built, so a changed tick has to be announced even when its item is the same.
 */
#include "RackItemModel.h"

#include <QHash>

namespace {

bool tickChanged(const QString& id, const QSet<QString>& a, const QSet<QString>& b) {
    return a.contains(id) != b.contains(id);
}

} // namespace

int RackItemModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant RackItemModel::data(const QModelIndex& index, int role) const {
    // This check also covers the row's range, which product() and expansions() rely on; a direct
    // caller of those must pass a valid row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return m_items.at(index.row()).item.name;
    case ProductRole:
        return QVariant::fromValue(product(index.row()));
    case ExpansionsRole:
        return QVariant::fromValue(expansions(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> RackItemModel::roleNames() const {
    return {{ProductRole, "product"}, {ExpansionsRole, "expansions"}};
}

RackRow RackItemModel::product(int row) const {
    const RackItem& item = m_items.at(row);
    return RackRow(item, m_ticked.contains(item.item.id));
}

QList<RackRow> RackItemModel::expansions(int row) const {
    QList<RackRow> rows;
    for (const RackItem& expansion : m_items.at(row).expansions) {
        rows.append(RackRow(expansion, m_ticked.contains(expansion.item.id)));
    }
    return rows;
}

bool RackItemModel::ticksDiffer(const RackItem& item, const QSet<QString>& a,
                                const QSet<QString>& b) const {
    if (tickChanged(item.item.id, a, b)) {
        return true;
    }
    return std::any_of(item.expansions.begin(), item.expansions.end(),
                       [&](const RackItem& e) { return tickChanged(e.item.id, a, b); });
}

void RackItemModel::update(const QList<RackItem>& items, const QSet<QString>& ticked) {
    // The new ticks are in place before the first signal, because a view may read data() while
    // handling it. The old set is kept to find the rows whose tick changed.
    const QSet<QString> before = std::exchange(m_ticked, ticked);

    // Rows whose id the new list no longer holds (as often as they are held: ids may repeat)
    // go first, so what is left is all wanted somewhere.
    QHash<QString, int> wanted;
    // Counts rather than a plain set handle repeated ids: old A, A, B against new A, B keeps the
    // first A and B and drops the second A.
    for (const RackItem& item : items) {
        ++wanted[item.item.id];
    }
    QList<bool> keep;
    keep.reserve(m_items.size());
    for (const RackItem& item : m_items) {
        int& left = wanted[item.item.id];
        keep.append(left > 0);
        if (left > 0) {
            --left;
        }
    }
    // Going from the back leaves the positions still to be read in `keep` unshifted. With keep,
    // drop, drop, keep, rows 1 to 2 go in one removal and the loop goes on at row 0.
    for (qsizetype last = m_items.size() - 1; last >= 0; --last) {
        if (keep.at(last)) {
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !keep.at(first - 1)) {
            --first;
        }
        beginRemoveRows({}, int(first), int(last));
        m_items.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    // Then the new list is walked in order: a row already in place is updated, one further
    // down is moved up, and a run of rows not yet there is inserted at once.
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The search starts at i because earlier rows are already settled; a repeated id therefore
        // pairs with a further row, not the same one again.
        const auto laterAt = [&](const QString& id) -> qsizetype {
            for (qsizetype j = i; j < m_items.size(); ++j) {
                if (m_items.at(j).item.id == id) {
                    return j;
                }
            }
            return -1;
        };
        const qsizetype found = laterAt(items.at(i).item.id);
        if (found < 0) {
            // Old A, B and new A, X, Y, B: at i = 1 the run ends at 3, rows 1 to 2 are inserted
            // together, and the walk resumes at B.
            qsizetype end = i + 1;
            while (end < items.size() && laterAt(items.at(end).item.id) < 0) {
                ++end;
            }
            beginInsertRows({}, int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k) {
                m_items.insert(k, items.at(k));
            }
            endInsertRows();
            i = end - 1;
            continue;
        }
        if (found != i) {
            // The row always moves up here (found > i), so the destination is simply i; a move
            // down would need the position after the target.
            beginMoveRows({}, int(found), int(found), {}, int(i));
            m_items.move(found, i);
            endMoveRows();
        }
        if (!(m_items.at(i) == items.at(i)) || ticksDiffer(items.at(i), before, m_ticked)) {
            m_items[i] = items.at(i);
            const QModelIndex changed = index(int(i));
            emit dataChanged(changed, changed);
        }
    }
    if (m_items.size() > items.size()) {
        beginRemoveRows({}, int(items.size()), int(m_items.size() - 1));
        m_items.resize(items.size());
        endRemoveRows();
    }
}
