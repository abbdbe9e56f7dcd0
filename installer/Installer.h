#pragma once

#include "ArchiveAfterUnpacking.h"
#include "InstallHooks.h"
#include "ItemStatus.h"
#include "Places.h"
#include "PluginWait.h"

#include <QString>
#include <catalog/Catalog.h>
#include <functional>
#include <installer/proofs/CodeCheck.h>
#include <installer/records/InstallRecord.h>
#include <installer/systemtools/PluginRegistry.h>
#include <memory>
#include <optional>

class RegistrySnapshot;

// The installer as the rack and the tools use it: its configuration, and the few operations
// they call, each handed to the type that does that one thing (StatusDetection, AppInstall,
// PackInstall, SelfMove, RecordsFile). It holds no mutable state and no open resources (a
// registry snapshot it may share is filled once, then only read). Operations block their
// thread; failures are thrown as InstallError (what the user is told) or SystemError (what
// the system reported, passed on unchanged).
struct Installer {
    using Record = InstallRecord;
    using Records = InstallRecords;
    using Archive = ArchiveAfterUnpacking;

    Places places{};
    // What every bundle installed or moved must pass: the maker's requirement and anchor.
    CodeCheck codeCheck{};
    // Whether the system's plugin registry lists a plugin identifier; callable from any thread.
    std::function<bool(const QString&)> pluginListed = &PluginRegistry::lists;
    // One listing of the registry shared by many status questions. When set, status
    // detection answers every plugin question from it instead of asking pluginListed; the
    // plugin wait of an install always asks anew.
    std::shared_ptr<const RegistrySnapshot> registry{};
    bool checksPluginsAnyway = false;
    PluginWait pluginWait{};
    // Test-only ways in; the program leaves them at their defaults.
    InstallHooks hooks{};

    // Status detection. Never fails: whatever cannot be read counts as absent.
    ItemStatus status(const CatalogItem& item) const;
    // The same against install records already read, so that a whole catalog's statuses
    // read the records file once rather than once per pack.
    ItemStatus status(const CatalogItem& item, const Records& installed) const;
    // The status of the app item's bundle at `bundle`, wherever that is.
    ItemStatus appStatus(const CatalogItem& item, const QString& bundle) const;
    // A copy whose status detection asks the system's registry once for all its plugin
    // questions (a RegistrySnapshot, taken at the first question) rather than once per
    // plugin. A registry question other than the system's (a test's) is kept and asked.
    Installer withRegistrySnapshot() const;

    // Installing. Installing and changing the records are done under the install lock
    // (InstallLock), which the caller holds: the install run, or whoever else calls them.
    void installApp(const CatalogItem& item, const QString& zip,
                    const std::optional<QString>& destination = std::nullopt,
                    Archive archive = Archive::keep) const;
    // Returns where in the Trash a folder of the pack's name that no record listed went (the
    // user's own: never deleted), if there was one.
    std::optional<QString> installPack(const CatalogItem& item, const QString& zip,
                                       Archive archive = Archive::keep) const;
    QString moveToApplications(const QString& source) const;

    Records records() const;
    void saveRecords(const Records& records) const;
};
