#include "AppInstall.h"

#include "InstallError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <installer/placement/PathChecks.h>
#include <installer/placement/PlaceItem.h>
#include <installer/placement/RemoveTree.h>
#include <installer/placement/SafePath.h>
#include <installer/placement/StagingFolder.h>
#include <installer/placement/ZipArchive.h>
#include <installer/proofs/AppBundle.h>
#include <installer/proofs/BundleProof.h>
#include <installer/systemtools/PluginRegistry.h>
#include <installer/systemtools/ToolRunner.h>
#include <platform/process/SystemTools.h>
#include <thread>

namespace {

QString below(const QString& folder, const QString& relative) {
    return folder + QLatin1Char('/') + relative;
}

QString parentOf(const QString& path) {
    return QFileInfo(path).path();
}

// Whether one of the two locations is the other or lies inside it.
bool overlap(const QString& a, const QString& b) {
    const QString first = QDir::cleanPath(a);
    const QString second = QDir::cleanPath(b);
    return first == second || first.startsWith(second + QLatin1Char('/')) ||
           second.startsWith(first + QLatin1Char('/'));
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

// The sentence for a bundle at a target that is not ours to replace.
QString notOursToReplace(const QString& target) {
    return QStringLiteral("Another program called ") + QFileInfo(target).completeBaseName() +
           QStringLiteral(" is in your Applications folder, so Ostrel left it alone. Move or "
                          "rename it, then press START again.");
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

void AppInstall::run(const CatalogItem& item, const QString& zip,
                     const std::optional<QString>& destination,
                     ArchiveAfterUnpacking archive) const {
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
    const StagingFolder staging(StagingFolder::make(
        destination ? parentOf(*destination) : places.applications, places.support));
    ZipArchive::unpack(zip, staging.path());
    if (archive == ArchiveAfterUnpacking::removeOnceUnpacked) {
        QFile::remove(zip);
    }
    hooks.reach(InstallPoint::unpacked);

    // Every bundle is proven before any installed one is touched.
    const Version offered(item.version, item.build);
    for (const AppPart& part : parts) {
        const BundleProof proof = proveBundle(codeCheck, staging.path(), part, offered);
        if (!proof.proven()) {
            throw proof.problems.first() == BundleProof::Problem::signature
                ? InstallError::notOurs(item.name)
                : InstallError::wrongContents(item.name);
        }
    }

    // Only what is ours is replaced: a bundle already at a target must carry the part's
    // identifier or be signed by the maker. Anything else belongs to someone else and stays,
    // and nothing at all is placed.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (existsAt(targets[i]) && AppBundle::bundleID(targets[i]) != parts[i].bundleID &&
            !codeCheck.passes(targets[i])) {
            throw InstallError::stepFailed(notOursToReplace(targets[i]));
        }
    }
    // Which superseded bundles go is decided now, before anything is placed: only a bundle
    // carrying exactly the entry's identifier, and never one just placed, nor one that holds
    // or lies inside a target.
    QList<AppPart> superseded;
    for (const AppPart& entry : item.replaces.value_or(QList<AppPart>{})) {
        const QString location = below(places.applications, entry.path);
        const bool touchesATarget =
            std::any_of(targets.begin(), targets.end(),
                        [&](const QString& target) { return overlap(target, location); });
        if (!touchesATarget && AppBundle::bundleID(location) == entry.bundleID) {
            superseded.append(entry);
        }
    }

    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An earlier copy is kept whenever the new one cannot take its place.
        if (!placeItem(staging.filePath(parts[i].path), targets[i], staging.path(), hooks)) {
            throw InstallError::cantWrite(places.applications);
        }
    }

    for (const AppPart& entry : superseded) {
        const QString location = below(places.applications, entry.path);
        if (!places.isPretend) {
            ToolRunner::run(SystemTools::lsregister(), {QStringLiteral("-u"), location});
        }
        if (!removeTree(location)) {
            throw InstallError::cantWrite(places.applications);
        }
    }

    if (places.isPretend) {
        return;
    }
    for (const QString& target : targets) {
        PluginRegistry::addPluginsOf(target);
    }
    for (const QString& target : targets) {
        const QStringList identifiers = AppBundle::pluginIDs(target);
        const auto deadline = std::chrono::steady_clock::now() + pluginWait.limit;
        // Each question may take only the time left, so a registry that hangs cannot hold the
        // wait past its deadline.
        const auto listed = [&deadline](const QString& identifier) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            return PluginRegistry::listsWithin(identifier,
                                               std::max(left, std::chrono::milliseconds(0)));
        };
        // The registry takes a moment to list new plugins; ask it again until it does.
        while (!std::all_of(identifiers.begin(), identifiers.end(), listed)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                throw InstallError::notListed(item.name);
            }
            std::this_thread::sleep_for(pluginWait.interval);
        }
    }
}
