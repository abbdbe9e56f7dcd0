#include "SelfMove.h"

#include "InstallError.h"

#include <QDir>
#include <QFileInfo>
#include <installer/placement/PathChecks.h>
#include <installer/placement/PlaceItem.h>
#include <installer/placement/StagingFolder.h>
#include <installer/proofs/AppBundle.h>
#include <installer/systemtools/ToolRunner.h>
#include <platform/process/SystemTools.h>

QString SelfMove::toApplications(const QString& source) const {
    const QString name = QFileInfo(QDir::cleanPath(source)).fileName();
    const std::optional<QString> identifier = AppBundle::bundleID(source);
    const std::optional<Version> running = AppBundle::version(source);
    if (!identifier || !running) {
        throw InstallError::wrongContents(name);
    }
    if (!codeCheck.passes(source)) {
        throw InstallError::notOurs(name);
    }

    QString target = places.applications + QLatin1Char('/') + name;
    if (existsAt(target)) {
        // Only the maker's own, intact copy of this same program may be replaced.
        if (AppBundle::bundleID(target) != identifier || !codeCheck.passes(target)) {
            throw InstallError::cantWrite(places.applications);
        }
        const std::optional<Version> there = AppBundle::version(target);
        if (there && !(*there < *running)) {
            return target;
        }
    }

    QDir().mkpath(places.applications);
    if (!isWritable(places.applications)) {
        throw InstallError::cantWrite(places.applications);
    }
    const StagingFolder staging(StagingFolder::make(places.applications, places.support));
    const QString copy = staging.filePath(name);
    ToolRunner::run(SystemTools::ditto(), {source, copy});
    ToolRunner::run(SystemTools::xattr(),
                    {QStringLiteral("-dr"), QStringLiteral("com.apple.quarantine"), copy});

    // The copy is what will run from now on: it must be the same signed program, intact.
    const std::optional<Version> copied = AppBundle::version(copy);
    if (!codeCheck.passes(copy) || !copied || *copied != *running) {
        throw InstallError::wrongContents(name);
    }
    if (!placeItem(copy, target, staging.path(), hooks)) {
        throw InstallError::cantWrite(places.applications);
    }
    return target;
}
