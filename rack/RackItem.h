#pragma once

#include <QList>
#include <algorithm>
#include <catalog/Catalog.h>
#include <installer/ItemStatus.h>

// One row of the rack: a catalog item, its detected state here and its expansion rows.
// Identified by `item.id`.
struct RackItem {
    CatalogItem item;
    ItemStatus status = ItemStatus::notInstalled();
    QList<RackItem> expansions;

    // Written out because a defaulted comparison cannot see through a list of its own type.
    bool operator==(const RackItem& other) const {
        return item == other.item && status == other.status &&
               std::equal(expansions.begin(), expansions.end(), other.expansions.begin(),
                          other.expansions.end());
    }
};
