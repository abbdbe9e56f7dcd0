#pragma once

#include "RackItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <installer/ItemStatus.h>

// One row as the views draw it: a rack item's fields, its detected state, and whether it is
// ticked. A snapshot, made again whenever the item or its tick changes.
class RackRow {
    Q_GADGET
    QML_VALUE_TYPE(rackRow)

    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(bool isPack READ isPack CONSTANT)
    // The catalog's shape; empty when it has none.
    Q_PROPERTY(QString shape READ shape CONSTANT)
    // The catalog's version, which an install brings.
    Q_PROPERTY(QString version READ version CONSTANT)
    // The archive's size in bytes.
    Q_PROPERTY(qint64 size READ size CONSTANT)
    Q_PROPERTY(ItemStatusCases::Case status READ status CONSTANT)
    Q_PROPERTY(bool ticked READ ticked CONSTANT)
    Q_PROPERTY(bool installable READ installable CONSTANT)

public:
    RackRow() = default;
    RackRow(const RackItem& item, bool ticked)
        : m_item(item.item), m_status(item.status), m_ticked(ticked) {}

    QString id() const { return m_item.id; }
    QString name() const { return m_item.name; }
    QString summary() const { return m_item.summary; }
    bool isPack() const { return m_item.kind == CatalogItem::Kind::pack; }
    QString shape() const { return m_item.shape.value_or(QString()); }
    QString version() const { return m_item.version; }
    qint64 size() const { return m_item.file.size; }
    ItemStatus::Case status() const { return m_status.kind(); }
    bool ticked() const { return m_ticked; }
    bool installable() const { return m_status.isInstallable(); }

    // The whole status with its versions, and the catalog entry, for the rules that word them.
    const ItemStatus& itemStatus() const { return m_status; }
    const CatalogItem& item() const { return m_item; }

    bool operator==(const RackRow&) const = default;

private:
    CatalogItem m_item;
    ItemStatus m_status = ItemStatus::notInstalled();
    bool m_ticked = false;
};
