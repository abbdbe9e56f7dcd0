/*
 * Turns rack items and announcements into maps with text keys, nesting a product's expansions as
 * maps of the same form. Every map of one kind has the same keys, and an absent optional value
 * becomes an empty string, so a reader need not test whether a key exists.
 */
#include "RackRows.h"

namespace RackRows {

QString statusName(ItemStatus::Case kind) {
    // Without a default label, a compiler can warn when a new case is not handled; a value outside
    // the cases gives an empty name.
    switch (kind) {
    case ItemStatus::Case::upToDate:
        return QStringLiteral("upToDate");
    case ItemStatus::Case::update:
        return QStringLiteral("update");
    case ItemStatus::Case::fromAppStore:
        return QStringLiteral("fromAppStore");
    case ItemStatus::Case::notInstalled:
        return QStringLiteral("notInstalled");
    }
    return {};
}

QVariantMap row(const RackItem& rackItem) {
    const CatalogItem& item = rackItem.item;
    const ItemStatus& status = rackItem.status;
    QVariantList expansions;
    // Calls itself for each expansion, to whatever depth they nest, and ends at items that have
    // none.
    for (const RackItem& expansion : rackItem.expansions) {
        expansions.append(row(expansion));
    }
    // An update fills updateFrom and updateTo but leaves installedVersion empty; an item that is
    // not installed leaves all three empty.
    const bool hasInstalledVersion = status.kind() == ItemStatus::Case::upToDate ||
                                     status.kind() == ItemStatus::Case::fromAppStore;
    const bool isUpdate = status.kind() == ItemStatus::Case::update;
    return {
        {QStringLiteral("id"), item.id},
        {QStringLiteral("name"), item.name},
        {QStringLiteral("summary"), item.summary},
        {QStringLiteral("kind"),
         item.kind == CatalogItem::Kind::app ? QStringLiteral("app") : QStringLiteral("pack")},
        {QStringLiteral("shape"), item.shape.value_or(QString())},
        {QStringLiteral("version"), item.version},
        {QStringLiteral("size"), qint64(item.file.size)},
        {QStringLiteral("status"), statusName(status.kind())},
        {QStringLiteral("installedVersion"), hasInstalledVersion ? status.version() : QString()},
        {QStringLiteral("updateFrom"), isUpdate ? status.from() : QString()},
        {QStringLiteral("updateTo"), isUpdate ? status.to() : QString()},
        {QStringLiteral("afterInstall"), item.afterInstall.value_or(QString())},
        {QStringLiteral("expansions"), expansions},
    };
}

QVariantMap row(const ComingItem& item) {
    // The link is passed on as written; Rack::open applies its own checks before opening it.
    return {
        {QStringLiteral("id"), item.id},
        {QStringLiteral("name"), item.name},
        {QStringLiteral("summary"), item.summary},
        {QStringLiteral("when"), item.when},
        {QStringLiteral("shape"), item.shape.value_or(QString())},
        {QStringLiteral("link"), item.link.value_or(QString())},
    };
}

} // namespace RackRows
