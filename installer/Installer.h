#pragma once

#include "CodeCheck.h"
#include "InstallHooks.h"
#include "ItemStatus.h"
#include "Places.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <catalog/Catalog.h>
#include <catalog/Version.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostrel/BuildSettings.h>

class RegistrySnapshot;

// How long installing an app waits for the system to list its plugins, and how often it
// asks. The shipped values are the defaults; tests shorten them.
struct PluginWait {
    std::chrono::milliseconds limit{20000};
    std::chrono::milliseconds interval{500};

    bool operator==(const PluginWait&) const = default;
};

// Every installer operation belongs to one of these values. It holds no mutable state and
// no open resources (a registry snapshot it may share is filled once, then only read).
// Operations block their thread; failures are thrown as InstallError (what the user is told)
// or SystemError (what the system reported, passed on unchanged).
struct Installer {
    // One install record of a pack.
    struct Record {
        QString version;
        std::int64_t build = 0;

        bool operator==(const Record&) const = default;
    };
    using Records = QMap<QString, Record>;

    Places places{};
    QString requirement = CodeCheck::developerID();
    // Whether the system's plugin registry lists a plugin identifier; callable from any thread.
    std::function<bool(const QString&)> pluginListed = &Installer::macLists;
    // One listing of the registry shared by many status questions. When set, status
    // detection answers every plugin question from it instead of asking pluginListed; the
    // plugin wait of an install always asks anew.
    std::shared_ptr<const RegistrySnapshot> registry{};
    bool checksPluginsAnyway = false;
    PluginWait pluginWait{};
    // The PEM certificate that code signatures must chain to.
    QByteArray anchor = QByteArray(BuildSettings::anchorCertificatePEM);
    // Test-only ways in; the program leaves them at their defaults.
    InstallHooks hooks{};

    // Status detection. Never fails: whatever cannot be read counts as absent.
    ItemStatus status(const CatalogItem& item) const;
    ItemStatus appStatus(const CatalogItem& item, const QString& bundle) const;
    ItemStatus packStatus(const CatalogItem& item) const;
    // The same against install records already read, so that a whole catalog's statuses
    // read the records file once rather than once per pack.
    ItemStatus status(const CatalogItem& item, const Records& installed) const;
    ItemStatus packStatus(const CatalogItem& item, const Records& installed) const;
    // A copy whose status detection asks the system's registry once for all its plugin
    // questions (a RegistrySnapshot, taken at the first question) rather than once per
    // plugin. A registry question other than the system's (a test's) is kept and asked.
    Installer withRegistrySnapshot() const;
    static std::optional<Version> version(const QString& app);
    static std::optional<QString> bundleID(const QString& app);
    static QStringList plugins(const QString& app);
    static QStringList pluginIDs(const QString& app);

    // Download checks and unpacking.
    static QString sha256(const QString& file);
    static void unzip(const QString& zip, const QString& folder);
    QString stagingFolder(const QString& near) const;
    // Whether the bundle is intact, its nested code validly signed, and it meets `requirement`.
    bool passesCodeCheck(const QString& bundle) const;

    // What becomes of the archive once it is unpacked. A download that is not kept is removed
    // then, before the unpacked item is forced to disk, so that the archive is never written
    // out to disk only to be deleted.
    enum class Archive { keep, removeOnceUnpacked };
    // Installing. Installing and changing the records are done under the install lock
    // (InstallLock), which the caller holds: the install run, or whoever else calls them.
    void installApp(const CatalogItem& item, const QString& zip,
                    const std::optional<QString>& destination = std::nullopt,
                    Archive archive = Archive::keep) const;
    // Returns where in the Trash a folder of the pack's name that no record listed went (the
    // user's own: never deleted), if there was one.
    std::optional<QString> installPack(const CatalogItem& item, const QString& zip,
                                       Archive archive = Archive::keep) const;
    Records records() const;
    // The records as they are about to be changed. A records file that cannot be read is moved
    // aside ("installed.json.unreadable-" + the time) rather than overwritten, so nothing in it
    // is lost; the records then start empty. Throws ownFolder when it cannot be moved.
    Records recordsToChange() const;
    void saveRecords(const Records& records) const;
    QString moveToApplications(const QString& source) const;

    // System tools. Each run is stopped when the tool's time limit passes (SystemTools); the
    // "within" forms stop it sooner, once `limit` has passed, so that a caller's own deadline
    // holds.
    static QString tool(const QString& path, const QStringList& arguments);
    static QString toolWithin(const QString& path, const QStringList& arguments,
                              std::chrono::milliseconds limit);
    static bool macLists(const QString& identifier);
    static bool macListsWithin(const QString& identifier, std::chrono::milliseconds limit);
    static void tellMacAboutPlugins(const QString& app);
};
