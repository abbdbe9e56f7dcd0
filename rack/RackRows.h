#pragma once

#include "RackItem.h"

#include <QVariantMap>
#include <catalog/Catalog.h>

// The rows as the views read them: plain maps of the record fields, with the status split
// into its kind and texts. Captions and other view decisions are made elsewhere.
namespace RackRows {

// id, name, summary, kind ("app"/"pack"), shape, version (the catalog's), size (the archive's
// bytes), status
// ("upToDate", "update", "fromAppStore", "notInstalled"), installedVersion (up to date and
// App Store copies), updateFrom, updateTo, afterInstall, expansions (rows of the same shape).
QVariantMap row(const RackItem& item);

// id, name, summary, when, shape, link.
QVariantMap row(const ComingItem& item);

QString statusName(ItemStatus::Case kind);

} // namespace RackRows
