/*
 * Wraps one folder descriptor and makes the calls on names relative to it, so renaming or
 * replacing a parent folder meanwhile does not redirect them. Handles come from `open` by path, or
 * from `openFolder`, `openBelow` and `duplicate` starting at an existing handle. Failures come
 * back as an empty optional, `Kind::none`, an empty list or false, without the reason.
 */
#include "FolderHandle.h"

#include "AtomicRename.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW guards only the last step of a path, so links earlier in the path given to `open` are
// still followed.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

FolderHandle::Kind kindOfMode(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return FolderHandle::Kind::file;
    case S_IFDIR:
        return FolderHandle::Kind::folder;
    case S_IFLNK:
        return FolderHandle::Kind::link;
    default:
        return FolderHandle::Kind::other;
    }
}

} // namespace

std::optional<FolderHandle> FolderHandle::open(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), folderFlags);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderHandle(fd);
}

std::optional<FolderHandle> FolderHandle::duplicate() const {
    // Opening "." rather than calling dup gives a separate open description, with its own lock:
    // while this handle holds `tryLock`, the duplicate's `tryLock` fails.
    const int fd = ::openat(m_fd.get(), ".", folderFlags);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderHandle(fd);
}

std::optional<FolderHandle> FolderHandle::openFolder(const QString& name) const {
    // One plain step only: a slash would let a link in the middle be followed, and ".." would
    // climb out of this folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        return std::nullopt;
    }
    const int fd = ::openat(m_fd.get(), QFile::encodeName(name).constData(), folderFlags);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderHandle(fd);
}

std::optional<FolderHandle> FolderHandle::openBelow(const QString& relative) const {
    std::optional<FolderHandle> folder;
    // An empty path, a leading slash or "a//b" yields an empty step, which `openFolder` refuses.
    for (const QString& step : relative.split(QLatin1Char('/'))) {
        folder = (folder ? *folder : *this).openFolder(step);
        if (!folder) {
            return std::nullopt;
        }
    }
    return folder;
}

FolderHandle::Kind FolderHandle::kindOf(const QString& name) const {
    struct stat info {};
    if (::fstatat(m_fd.get(), QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) !=
        0) {
        return Kind::none;
    }
    return kindOfMode(info.st_mode);
}

QStringList FolderHandle::entries(const QString& prefix, Kind kind) const {
    QStringList names;
    // closedir closes the descriptor it was given, and reading moves its position, so the listing
    // gets its own instead of m_fd.
    const int listed = ::openat(m_fd.get(), ".", folderFlags);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!listing) {
        // When fdopendir fails, the descriptor still belongs to this method.
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        struct stat info {};
        if (name.startsWith(prefix) &&
            ::fstatat(m_fd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            kindOfMode(info.st_mode) == kind) {
            names.append(name);
        }
    }
    ::closedir(listing);
    return names;
}

std::optional<FolderHandle::Identity> FolderHandle::identity() const {
    struct statx info {};
    // statx can succeed without a birth time, so the mask must be checked too.
    if (::statx(m_fd.get(), "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME)) {
        return std::nullopt;
    }
    return Identity{info.stx_ino, info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
}

bool FolderHandle::ownedByUser() const {
    struct stat info {};
    return ::fstat(m_fd.get(), &info) == 0 && info.st_uid == ::geteuid();
}

bool FolderHandle::tryLock() const {
    return ::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0;
}

bool FolderHandle::removeFileIfFree(const QString& name) const {
    const QByteArray encoded = QFile::encodeName(name);
    // O_NONBLOCK keeps a pipe at this name from holding the open until a writer comes.
    const int fd =
        ::openat(m_fd.get(), encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // The order counts: type and owner are checked on the opened file, then the lock is taken, and
    // only then is the name removed. The descriptor is closed last because closing it releases the
    // lock.
    const bool removed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         info.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::unlinkat(m_fd.get(), encoded.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

bool FolderHandle::removeEmptyFolder(const QString& name) const {
    return ::unlinkat(m_fd.get(), QFile::encodeName(name).constData(), AT_REMOVEDIR) == 0;
}

bool FolderHandle::moveNoReplace(const QString& name, const FolderHandle& to,
                                 const QString& toName) const {
    // Both folders must be on one file system, as a rename never copies.
    return AtomicRename::exclusiveAt(m_fd.get(), QFile::encodeName(name).constData(), to.m_fd.get(),
                                     QFile::encodeName(toName).constData()) == 0;
}

void FolderHandle::sync() const {
    ::fsync(m_fd.get());
}
