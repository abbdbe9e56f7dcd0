#pragma once

#include "RackItem.h"
#include "RackRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqml.h>

// The rack's products as a list the views draw row by row. A new set of rows is merged into
// the list in place: rows that stay keep their place in the view (and its scroll position,
// focus and keyboard position), changed rows announce only what changed, and only rows that
// really came or went are inserted or removed.
class RackItemModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rack makes its own list of products.")

public:
    // The views read a row as one typed value; there are no roles for its single fields.
    enum Role {
        // The product as one rackRow value.
        ProductRole = Qt::UserRole + 1,
        // The product's direct expansions, a list of rackRow values.
        ExpansionsRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Merges the rows and ticks in: changes, insertions and removals, never a reset.
    void update(const QList<RackItem>& items, const QSet<QString>& ticked);

    RackRow product(int row) const;
    QList<RackRow> expansions(int row) const;

private:
    // Whether a row's own tick or one of its expansions' ticks differs between the two sets.
    bool ticksDiffer(const RackItem& item, const QSet<QString>& a, const QSet<QString>& b) const;

    QList<RackItem> m_items;
    QSet<QString> m_ticked;
};

// The expansions' list type, so QML knows the elements are rackRow values.
struct RackRowList {
    Q_GADGET
    QML_FOREIGN(QList<RackRow>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(RackRow)
};
