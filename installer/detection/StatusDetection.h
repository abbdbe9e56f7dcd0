#pragma once

#include <QString>
#include <catalog/Catalog.h>
#include <functional>
#include <installer/ItemStatus.h>
#include <installer/Places.h>
#include <installer/records/InstallRecord.h>
#include <installer/systemtools/PluginRegistry.h>
#include <memory>

class RegistrySnapshot;

// What is on this machine for each catalog item. Nothing here writes or fails: whatever
// cannot be read counts as absent.
struct StatusDetection {
    Places places{};
    // Whether the system's plugin registry lists a plugin identifier; callable from any thread.
    std::function<bool(const QString&)> pluginListed = &PluginRegistry::lists;
    // When set, every plugin question is answered from it instead of asking pluginListed.
    std::shared_ptr<const RegistrySnapshot> registry{};
    // Asks about plugins even in a practice run, which otherwise leaves the registry alone.
    bool checksPluginsAnyway = false;

    ItemStatus status(const CatalogItem& item) const;
    // The same against install records already read, so that a whole catalog's statuses read
    // the records file once rather than once per pack.
    ItemStatus status(const CatalogItem& item, const InstallRecords& installed) const;
    // The status of one bundle of an app item.
    ItemStatus appStatus(const CatalogItem& item, const QString& bundle) const;

private:
    ItemStatus packStatus(const CatalogItem& item) const;
    ItemStatus packStatus(const CatalogItem& item, const InstallRecords& installed) const;
};
