#include "Recovery.h"

#include "DurableFile.h"
#include "PathChecks.h"
#include "PlacementJournal.h"
#include "RemoveTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString stagingPrefix = QStringLiteral(".ostrel-staging-");

// Names in `folder` that start with `prefix`, of entries of the given type (never links).
QStringList entriesOf(const QString& folder, const QString& prefix, mode_t type) {
    QStringList names;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing) {
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        struct stat info {};
        if (name.startsWith(prefix) &&
            ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (info.st_mode & S_IFMT) == type) {
            names.append(name);
        }
    }
    ::closedir(listing);
    return names;
}

// Opens `path` and takes its lock if nobody holds it: -1 when a live run holds it (or it
// cannot be opened). The caller closes what it gets.
int takeIfFree(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void recoverStaging(const QString& staging) {
    const int fd = takeIfFree(staging, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return;
    }
    const QString base = QFileInfo(staging).path();
    if (const std::optional<PlacementJournal> journal = PlacementJournal::read(staging)) {
        const QString target = base + QLatin1Char('/') + journal->target;
        const QString old = staging + QLatin1Char('/') + journal->old;
        // A target inside a staging folder is no place to put anything back.
        if (!journal->target.startsWith(stagingPrefix) && !existsAt(target) && existsAt(old) &&
            QFileInfo(QFileInfo(target).path()).isDir() &&
            ::renameat2(AT_FDCWD, QFile::encodeName(old).constData(), AT_FDCWD,
                        QFile::encodeName(target).constData(), RENAME_NOREPLACE) == 0) {
            DurableFile::syncFolder(QFileInfo(target).path());
        }
    }
    removeTree(staging);
    ::close(fd);
}

void recoverDownload(const QString& zip) {
    const int fd = takeIfFree(zip, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    QFile::remove(zip);
    ::close(fd);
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
        for (const QString& name : entriesOf(folder, stagingPrefix, S_IFDIR)) {
            recoverStaging(folder + QLatin1Char('/') + name);
        }
    }
    for (const QString& name : entriesOf(temporary, QStringLiteral("ostrel-"), S_IFREG)) {
        if (name.endsWith(QLatin1String(".zip"))) {
            recoverDownload(temporary + QLatin1Char('/') + name);
        }
    }
}

} // namespace Recovery
