/*
 * Copies a running bundle into the applications folder and returns the path to use from then on.
 * The source is checked first, then whatever holds its name there; only after that is a copy
 * staged, checked again and put in place. Each refusal before placeItem() leaves the target as it
 * was.
 */
#include "InstallError.h"
#include "Installer.h"
#include "PathChecks.h"
#include "PlaceItem.h"
#include "StagingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <platform/SystemTools.h>

QString Installer::moveToApplications(const QString& source) const {
    // cleanPath drops a trailing slash, with which fileName() would be empty.
    const QString name = QFileInfo(QDir::cleanPath(source)).fileName();
    const std::optional<QString> identifier = bundleID(source);
    const std::optional<Version> running = version(source);
    if (!identifier || !running) {
        throw InstallError::wrongContents(name);
    }
    if (!passesCodeCheck(source)) {
        throw InstallError::notOurs(name);
    }

    const QString target = places.applications + QLatin1Char('/') + name;
    if (existsAt(target)) {
        // Only the maker's own, intact copy of this same program may be replaced.
        if (bundleID(target) != identifier || !passesCodeCheck(target)) {
            throw InstallError::cantWrite(places.applications);
        }
        const std::optional<Version> there = version(target);
        // An equal or newer copy is kept: with 2.1 there and 2.0 running, the 2.1 path is returned
        // and nothing is copied. A copy whose version can't be read is replaced.
        if (there && !(*there < *running)) {
            return target;
        }
    }

    QDir().mkpath(places.applications);
    if (!isWritable(places.applications)) {
        throw InstallError::cantWrite(places.applications);
    }
    const StagingFolder staging(stagingFolder(places.applications));
    const QString copy = staging.filePath(name);
    tool(SystemTools::ditto(), {source, copy});
    tool(SystemTools::xattr(),
         {QStringLiteral("-dr"), QStringLiteral("com.apple.quarantine"), copy});

    // The copy is what will run from now on: it must be the same signed program, intact.
    const std::optional<Version> copied = version(copy);
    // tool() reports no failure, so an incomplete copy is noticed only here.
    if (!passesCodeCheck(copy) || !copied || *copied != *running) {
        throw InstallError::wrongContents(name);
    }
    if (!placeItem(copy, target, staging.path(), hooks)) {
        throw InstallError::cantWrite(places.applications);
    }
    return target;
}
