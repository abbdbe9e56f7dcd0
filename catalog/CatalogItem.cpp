/*
 * Lists an item's bundles, deriving a single one when `parts` is unset.
 */
#include <catalog/Catalog.h>

QList<AppPart> CatalogItem::appParts() const {
    if (parts) {
        return *parts;
    }
    return {AppPart{appName.value_or(name + QStringLiteral(".app")), bundleID.value_or(QString())}};
}
