#include "InstallError.h"
#include "Installer.h"
#include "PathChecks.h"
#include "PlaceItem.h"
#include "RemoveTree.h"
#include "SafePath.h"
#include "StagingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <platform/SystemTools.h>
#include <thread>

namespace {

QString below(const QString& folder, const QString& relative) {
    return folder + QLatin1Char('/') + relative;
}

QString parentOf(const QString& path) {
    return QFileInfo(path).path();
}

// Catalog paths are joined to the applications folder and the staging folder; one that could
// lead anywhere else is refused before anything is touched.
void requireSafePaths(const CatalogItem& item, const QList<AppPart>& parts) {
    for (const QList<AppPart>& list : {parts, item.replaces.value_or(QList<AppPart>{})}) {
        for (const AppPart& part : list) {
            if (!isSafeRelativePath(part.path)) {
                throw InstallError::wrongContents(item.name);
            }
        }
    }
}

void requireWritable(const QStringList& targets) {
    for (const QString& target : targets) {
        const QString parent = parentOf(target);
        QDir().mkpath(parent);
        if (!isWritable(parent) || (existsAt(target) && !isWritable(target))) {
            throw InstallError::cantWrite(parent);
        }
    }
}

} // namespace

void Installer::installApp(const CatalogItem& item, const QString& zip,
                           const std::optional<QString>& destination) const {
    const QList<AppPart> parts = item.appParts();
    // An app item without parts has no bundle to install: it succeeds at once and touches
    // nothing, not even the archive.
    if (parts.isEmpty()) {
        return;
    }
    requireSafePaths(item, parts);

    QStringList targets;
    for (const AppPart& part : parts) {
        targets.append(destination.value_or(below(places.applications, part.path)));
    }
    requireWritable(targets);

    // Staged where recovery looks: in the applications folder, or beside the one destination.
    const StagingFolder staging(
        stagingFolder(destination ? parentOf(*destination) : places.applications));
    unzip(zip, staging.path());
    hooks.reach(InstallPoint::unpacked);

    // Every bundle is proven before any installed one is touched.
    const Version offered(item.version, item.build);
    for (const AppPart& part : parts) {
        const QString unpacked = staging.filePath(part.path);
        if (!isRealFolderBelow(staging.path(), part.path) || bundleID(unpacked) != part.bundleID) {
            throw InstallError::wrongContents(item.name);
        }
        const std::optional<Version> found = version(unpacked);
        if (!found || *found < offered || offered < *found) {
            throw InstallError::wrongContents(item.name);
        }
        if (!passesCodeCheck(unpacked)) {
            throw InstallError::notOurs(item.name);
        }
    }

    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An earlier copy is kept whenever the new one cannot take its place.
        if (!placeItem(staging.filePath(parts[i].path), targets[i], staging.path(), hooks)) {
            throw InstallError::cantWrite(places.applications);
        }
    }

    for (const AppPart& superseded : item.replaces.value_or(QList<AppPart>{})) {
        const QString location = below(places.applications, superseded.path);
        // A bundle just placed is never the one it supersedes, whatever the catalog says.
        const bool justPlaced = std::any_of(targets.begin(), targets.end(), [&](const QString& t) {
            return QDir::cleanPath(t) == QDir::cleanPath(location);
        });
        if (justPlaced || bundleID(location) != superseded.bundleID) {
            continue;
        }
        if (!places.isPretend) {
            tool(SystemTools::lsregister(), {QStringLiteral("-u"), location});
        }
        if (!removeTree(location)) {
            throw InstallError::cantWrite(places.applications);
        }
    }

    if (places.isPretend) {
        return;
    }
    for (const QString& target : targets) {
        tellMacAboutPlugins(target);
    }
    for (const QString& target : targets) {
        const QStringList identifiers = pluginIDs(target);
        const auto deadline = std::chrono::steady_clock::now() + pluginWait.limit;
        // The registry takes a moment to list new plugins; ask it again until it does.
        while (!std::all_of(identifiers.begin(), identifiers.end(), &Installer::macLists)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                throw InstallError::notListed(item.name);
            }
            std::this_thread::sleep_for(pluginWait.interval);
        }
    }
}
