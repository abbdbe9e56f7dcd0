/*
 * Puts a staged item in its target's place by one of three routes: an exclusive rename when the
 * target is free, a swap when the hooks allow it, or two renames through a scratch folder when
 * they do not or the swap is unsupported. The item is synced before any of them. Both replacing
 * routes write the journal before touching the target and set it back to idle once the placement
 * is over.
 */
#include "PlaceItem.h"

#include "DurableFile.h"
#include "PlacementJournal.h"
#include "RemoveTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <platform/files/AtomicRename.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

QString relative(const QString& folder, const QString& path) {
    return QDir(folder).relativeFilePath(path);
}

bool replaceThroughScratch(const QString& item, const QString& target, const QString& scratch,
                           const QString& relativeTarget, const InstallHooks& hooks) {
    QByteArray aside = QFile::encodeName(scratch) + "/replaced-XXXXXX";
    if (!::mkdtemp(aside.data())) {
        return false;
    }
    // mkdtemp has filled in the name, so the old item gets a free place such as
    // "replaced-a1B2c3/item" in the staging folder.
    const QByteArray old = aside + "/item";
    const PlacementJournal journal{relativeTarget, relative(scratch, QFile::decodeName(old)),
                                   relative(scratch, item)};
    const QByteArray from = QFile::encodeName(item);
    const QByteArray to = QFile::encodeName(target);
    // The journal comes first: if it cannot be written, the target is never moved. On either
    // failure the new folder is still empty, so rmdir is enough.
    if (!journal.write(scratch) || ::rename(to.constData(), old.constData()) != 0) {
        PlacementJournal::remove(scratch);
        ::rmdir(aside.constData());
        return false;
    }
    hooks.reach(InstallPoint::betweenRenames);
    if (::rename(from.constData(), to.constData()) != 0) {
        ::rename(old.constData(), to.constData());
        PlacementJournal::remove(scratch);
        removeTree(QFile::decodeName(aside));
        return false;
    }
    // The renames are synced before the old item is deleted, so a power cut cannot lose both.
    DurableFile::syncFolder(QFileInfo(target).path());
    hooks.reach(InstallPoint::swapped);
    removeTree(QFile::decodeName(aside));
    PlacementJournal::remove(scratch);
    return true;
}

} // namespace

bool placeItem(const QString& item, const QString& target, const QString& scratch,
               const InstallHooks& hooks) {
    const QByteArray from = QFile::encodeName(item);
    const QByteArray to = QFile::encodeName(target);
    // Whatever takes the target's place must be on disk whole before it does; an item the
    // disk may not hold whole is not placed at all.
    if (!DurableFile::syncTree(item)) {
        return false;
    }
    hooks.reach(InstallPoint::durable);
    if (!exists(to)) {
        // An exclusive rename fails if something has appeared at the target since the check. Only
        // EINVAL leads to a plain rename.
        const bool placed = AtomicRename::exclusive(from.constData(), to.constData()) == 0 ||
                            (errno == EINVAL && ::rename(from.constData(), to.constData()) == 0);
        if (placed) {
            DurableFile::syncFolder(QFileInfo(target).path());
        }
        return placed;
    }

    // The journal names the target from the folder that holds the staging folder; a target
    // elsewhere could not be put back, so it is not replaced.
    const QString relativeTarget = relative(QFileInfo(scratch).path(), target);
    // With scratch "/Apps/staging", "/Apps/Velkaro/Synth.app" becomes "Velkaro/Synth.app" and
    // passes, while "/Other/Synth.app" becomes "../Other/Synth.app" and is refused.
    if (relativeTarget.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relativeTarget)) {
        return false;
    }
    if (hooks.exchange) {
        // After the exchange the old item sits where the new one was.
        const PlacementJournal journal{relativeTarget, relative(scratch, item),
                                       relative(scratch, item)};
        if (!journal.write(scratch)) {
            return false;
        }
        if (AtomicRename::swap(from.constData(), to.constData()) == 0) {
            DurableFile::syncFolder(QFileInfo(target).path());
            hooks.reach(InstallPoint::swapped);
            // `item` now names the old item, so this deletes what was replaced.
            removeTree(item);
            PlacementJournal::remove(scratch);
            return true;
        }
        // Saved first, because writing the idle journal can change errno.
        const int error = errno;
        PlacementJournal::remove(scratch);
        // These three errors lead on to the two-rename route; any other ends the placement with
        // the target untouched.
        if (error != EINVAL && error != ENOSYS && error != ENOTSUP) {
            return false;
        }
    }
    return replaceThroughScratch(item, target, scratch, relativeTarget, hooks);
}
