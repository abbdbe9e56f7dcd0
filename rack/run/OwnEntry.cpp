/*
 * Decides whether a catalog item passes for the program itself, first by its id and then by
 * comparing the bundle identifiers of both entries.
 */
#include "OwnEntry.h"

#include <algorithm>

namespace OwnEntry {

namespace {

QStringList bundleIDs(const CatalogItem& item) {
    QStringList identifiers;
    // Anything but an app gives an empty list, so such an item can match by id alone.
    if (item.kind != CatalogItem::Kind::app) {
        return identifiers;
    }
    for (const AppPart& part : item.appParts()) {
        // An empty identifier names no bundle in particular.
        if (!part.bundleID.isEmpty()) {
            identifiers.append(part.bundleID);
        }
    }
    return identifiers;
}

} // namespace

bool isClaimedBy(const CatalogItem& item, const CatalogItem& own) {
    if (item.id == own.id) {
        return true;
    }
    const QStringList ours = bundleIDs(own);
    const QStringList theirs = bundleIDs(item);
    return std::any_of(theirs.begin(), theirs.end(),
                       [&](const QString& identifier) { return ours.contains(identifier); });
}

} // namespace OwnEntry
