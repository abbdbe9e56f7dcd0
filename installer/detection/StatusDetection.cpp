#include "StatusDetection.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <installer/placement/SafePath.h>
#include <installer/proofs/AppBundle.h>
#include <installer/records/RecordsFile.h>
#include <installer/systemtools/RegistrySnapshot.h>

namespace {

const ItemStatus* firstOfKind(const QList<ItemStatus>& statuses, ItemStatus::Case kind) {
    const auto found = std::find_if(statuses.begin(), statuses.end(),
                                    [kind](const ItemStatus& s) { return s.kind() == kind; });
    return found == statuses.end() ? nullptr : &*found;
}

} // namespace

ItemStatus StatusDetection::appStatus(const CatalogItem& item, const QString& bundle) const {
    const std::optional<Version> installed = AppBundle::version(bundle);
    if (!installed) {
        return ItemStatus::notInstalled();
    }
    if (QFileInfo::exists(QDir(bundle).filePath(QStringLiteral("Contents/_MASReceipt/receipt")))) {
        return ItemStatus::fromAppStore(installed->text);
    }
    if (*installed < Version(item.version, item.build)) {
        return ItemStatus::update(installed->text, item.version);
    }
    return ItemStatus::upToDate(installed->text);
}

ItemStatus StatusDetection::status(const CatalogItem& item) const {
    if (item.kind == CatalogItem::Kind::pack) {
        return packStatus(item);
    }
    return status(item, {});
}

ItemStatus StatusDetection::status(const CatalogItem& item, const InstallRecords& installed) const {
    if (item.kind == CatalogItem::Kind::pack) {
        return packStatus(item, installed);
    }
    const QList<AppPart> parts = item.appParts();
    // An app made of no bundles has nothing to install and nothing that could be missing or
    // old, so it reads as up to date at the catalog's own version.
    if (parts.isEmpty()) {
        return ItemStatus::upToDate(item.version);
    }
    // A part path that is absolute or climbs out of the applications folder would have us
    // read (and later write) elsewhere. Installation refuses such an item; here it is simply
    // not installed.
    const bool allSafe = std::all_of(parts.begin(), parts.end(), [](const AppPart& part) {
        return isSafeRelativePath(part.path);
    });
    if (!allSafe) {
        return ItemStatus::notInstalled();
    }

    const QDir applications(places.applications);
    QList<ItemStatus> statuses;
    for (const AppPart& part : parts) {
        statuses.append(appStatus(item, applications.filePath(part.path)));
    }
    if (firstOfKind(statuses, ItemStatus::Case::NotInstalled)) {
        return ItemStatus::notInstalled();
    }
    // Store copies are never touched, even when the catalog has something newer.
    if (const ItemStatus* fromStore = firstOfKind(statuses, ItemStatus::Case::FromAppStore)) {
        return *fromStore;
    }
    // An app whose plugins music programs cannot see is of no use, so it is offered again.
    // A practice run leaves the system's registry alone unless told otherwise.
    if (!places.isPretend || checksPluginsAnyway) {
        QStringList identifiers;
        for (const AppPart& part : parts) {
            identifiers += AppBundle::pluginIDs(applications.filePath(part.path));
        }
        for (const QString& identifier : identifiers) {
            const bool listed = registry ? registry->lists(identifier) : pluginListed(identifier);
            if (!listed) {
                return ItemStatus::notInstalled();
            }
        }
    }
    if (const ItemStatus* update = firstOfKind(statuses, ItemStatus::Case::Update)) {
        return *update;
    }
    return statuses.first();
}

ItemStatus StatusDetection::packStatus(const CatalogItem& item) const {
    return packStatus(item, RecordsFile{.support = places.support}.read());
}

ItemStatus StatusDetection::packStatus(const CatalogItem& item,
                                       const InstallRecords& installed) const {
    const auto record = installed.constFind(item.id);
    if (record == installed.constEnd()) {
        return ItemStatus::notInstalled();
    }
    // The pack's folder name must name one entry of the packs folder and nothing beyond it.
    const QString folder = item.folder.value_or(item.name);
    if (!isSafeFolderName(folder) || !QFileInfo::exists(QDir(places.packs).filePath(folder))) {
        return ItemStatus::notInstalled();
    }
    if (Version(record->version, record->build) < Version(item.version, item.build)) {
        return ItemStatus::update(record->version, item.version);
    }
    return ItemStatus::upToDate(record->version);
}
