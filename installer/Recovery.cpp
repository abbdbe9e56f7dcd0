#include "Recovery.h"

#include <QDir>
#include <QFileInfo>
#include <installer/placement/PlacementJournal.h>
#include <installer/placement/RemoveTree.h>
#include <platform/files/FolderHandle.h>

namespace {

const QString stagingPrefix = QStringLiteral(".ostrel-staging-");

// The folder that holds the last step of `relative` below `top`, reached without following
// any link; `leaf` gets the last step.
std::optional<FolderHandle> parentBelow(const FolderHandle& top, const QString& relative,
                                        QString& leaf) {
    QStringList steps = relative.split(QLatin1Char('/'));
    leaf = steps.takeLast();
    return steps.isEmpty() ? top.duplicate() : top.openBelow(steps.join(QLatin1Char('/')));
}

// Puts the old item the journal names back at its target, if the target is missing. Both ends
// are reached through the folders already open, never through a link, so the move stays
// between the staging folder and the target's own folder. False when an old item waits and
// could not be put back: the staging folder then stays, so it is not lost with it.
bool putBack(const FolderHandle& base, const FolderHandle& staging,
             const PlacementJournal& journal) {
    QString targetName;
    QString oldName;
    const std::optional<FolderHandle> targetFolder = parentBelow(base, journal.target, targetName);
    const std::optional<FolderHandle> oldFolder = parentBelow(staging, journal.old, oldName);
    if (oldFolder && oldFolder->kindOf(oldName) == FolderHandle::Kind::none) {
        return true;
    }
    if (targetFolder && targetFolder->kindOf(targetName) != FolderHandle::Kind::none) {
        return true;
    }
    // A target inside a staging folder is no place to put anything back.
    if (!targetFolder || !oldFolder || journal.target.startsWith(stagingPrefix) ||
        !oldFolder->moveNoReplace(oldName, *targetFolder, targetName)) {
        return false;
    }
    targetFolder->sync();
    return true;
}

// Only a staging folder of ours is acted on: a real folder of this user that holds a journal
// written for this very folder, and that no live run holds. Anything else with the name is
// left as it is, except an empty one (a run killed before it wrote its first journal).
void recoverStaging(const FolderHandle& base, const QString& name) {
    const std::optional<FolderHandle> staging = base.openFolder(name);
    if (!staging || !staging->ownedByUser() || !staging->tryLock()) {
        return;
    }
    const std::optional<PlacementJournal> journal = PlacementJournal::read(*staging);
    if (!journal) {
        base.removeEmptyFolder(name);
        return;
    }
    if (!journal->placing() || putBack(base, *staging, *journal)) {
        removeTreeIn(base, name);
    }
}

} // namespace

namespace Recovery {

QStringList stagingPlaces(const Places& places, const std::optional<QString>& runningBundle) {
    QStringList folders{places.applications, places.packs, places.support};
    if (runningBundle) {
        folders.append(QFileInfo(*runningBundle).absolutePath());
    }
    for (QString& folder : folders) {
        folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    }
    folders.removeDuplicates();
    return folders;
}

void recover(const QStringList& folders, const QString& temporary, const InstallLock&) {
    for (const QString& folder : folders) {
        if (const std::optional<FolderHandle> base = FolderHandle::open(folder)) {
            for (const QString& name : base->entries(stagingPrefix, FolderHandle::Kind::folder)) {
                recoverStaging(*base, name);
            }
        }
    }
    if (const std::optional<FolderHandle> downloads = FolderHandle::open(temporary)) {
        for (const QString& name :
             downloads->entries(QStringLiteral("ostrel-"), FolderHandle::Kind::file)) {
            if (name.endsWith(QLatin1String(".zip"))) {
                downloads->removeFileIfFree(name);
            }
        }
    }
}

} // namespace Recovery
