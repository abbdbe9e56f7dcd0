/*
 * Finds catalog entries whose paths reach the program's own bundle. The catalog text is parsed,
 * the bundle's locations are worked out from its own entry, and the product tree is walked against
 * them, collecting one sentence per offending entry.
 */
#include "ReleaseOwnBundle.h"

#include <catalog/Catalog.h>
#include <catalog/CatalogError.h>
#include <installer/detection/OwnBundle.h>

namespace {

// Any absolute folder stands for the Applications folder: only the paths below it matter.
const QString applications = QStringLiteral("/Applications");

void check(const QList<CatalogItem>& items, const OwnBundle& own, QStringList& problems) {
    for (const CatalogItem& item : items) {
        if (const std::optional<QString> path = own.firstReaching(item, applications)) {
            problems.append(QStringLiteral("%1: the path %2 would replace or remove the program "
                                           "itself, which only its own entry may")
                                .arg(item.id, *path));
        }
        // Expansions are held to the same rule at any depth; an entry without them recurses into
        // an empty list, which ends the walk.
        check(item.expansions.value_or(QList<CatalogItem>{}), own, problems);
    }
}

} // namespace

namespace ReleaseOwnBundle {

QStringList problems(const QByteArray& json) {
    std::optional<Catalog> catalog;
    try {
        catalog = Catalog::read(json);
    } catch (const CatalogReadError&) {
        return {};
    }
    if (!catalog->ostrel) {
        return {};
    }
    QStringList found;
    check(catalog->products,
          OwnBundle(OwnBundle::locations(applications, std::nullopt, catalog->ostrel)), found);
    return found;
}

} // namespace ReleaseOwnBundle
