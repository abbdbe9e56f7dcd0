/*
 * Holds one open folder by its descriptor and does its work relative to that descriptor, so the
 * handle keeps meaning the same folder even when its path is renamed or replaced. Each handle owns
 * its descriptor: moving hands it over, -1 marks an empty handle, and the destructor closes it.
 * Links are not followed at the last step of a name, and failures come back as an empty optional,
 * false, Kind::none or an empty list.
 */
#include "FolderHandle.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With O_NOFOLLOW and O_DIRECTORY the open fails on a link or a plain file, and O_CLOEXEC keeps
// the descriptor out of programs started later.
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

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    // Without this test, assigning a handle to itself would close its descriptor and then lose it.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<FolderHandle> FolderHandle::duplicate() const {
    // Opening "." gives a separate open file, where dup() would share the read position and any
    // flock lock with this handle.
    const int fd = ::openat(m_fd, ".", folderFlags);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderHandle(fd);
}

std::optional<FolderHandle> FolderHandle::openFolder(const QString& name) const {
    // A name must be one step down: ".." would leave the folder, and O_NOFOLLOW guards only the
    // last part of a name with slashes.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        return std::nullopt;
    }
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(), folderFlags);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderHandle(fd);
}

std::optional<FolderHandle> FolderHandle::openBelow(const QString& relative) const {
    std::optional<FolderHandle> folder;
    // Taken one step at a time, so a link anywhere in "a/b" stops the walk. An empty path, a
    // leading slash or "a//b" yields an empty step, which openFolder refuses.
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
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // Covers every failure to look, not just a missing entry.
        return Kind::none;
    }
    return kindOfMode(info.st_mode);
}

QStringList FolderHandle::entries(const QString& prefix, Kind kind) const {
    QStringList names;
    // closedir closes the descriptor it was given, so the listing gets one of its own and m_fd
    // stays open and unmoved.
    const int listed = ::openat(m_fd, ".", folderFlags);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!listing) {
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        struct stat info {};
        // The kind comes from fstatat and not from d_type, which some file systems leave unknown.
        if (name.startsWith(prefix) &&
            ::fstatat(m_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            kindOfMode(info.st_mode) == kind) {
            names.append(name);
        }
    }
    ::closedir(listing);
    return names;
}

bool FolderHandle::ownedByUser(const QString& name) const {
    struct stat info {};
    return ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           info.st_uid == ::geteuid();
}

std::optional<FolderHandle::Identity> FolderHandle::identity() const {
    struct statx info {};
    // The inode number alone can be reused after a folder is deleted, so the birth time goes with
    // it; where the file system reports none, there is no identity.
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME)) {
        return std::nullopt;
    }
    return Identity{info.stx_ino, info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
}

bool FolderHandle::ownedByUser() const {
    struct stat info {};
    return ::fstat(m_fd, &info) == 0 && info.st_uid == ::geteuid();
}

bool FolderHandle::tryLock() const {
    // Does not wait: false means another open file holds the lock or the call failed. The lock
    // lasts until the descriptor is closed, and moving the handle keeps it.
    return ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

std::optional<QByteArray> FolderHandle::readFile(const QString& name, qint64 maxBytes) const {
    // O_NONBLOCK keeps the open from hanging on a named pipe; the type is then checked on the
    // opened file itself.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        QByteArray read(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        // Reads no further than the size seen at the start: a 100-byte file cut to 60 meanwhile
        // gives 60 bytes, and one that grew gives its first 100.
        while (done < read.size()) {
            const ssize_t count = ::read(fd, read.data() + done, size_t(read.size() - done));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            done += count;
        }
        read.truncate(done);
        bytes = read;
    }
    ::close(fd);
    return bytes;
}

bool FolderHandle::removeFileIfFree(const QString& name) const {
    const QByteArray encoded = QFile::encodeName(name);
    const int fd =
        ::openat(m_fd, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // The order matters: unlinkat runs only once the lock is held, so a file that another process
    // keeps locked stays.
    const bool removed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         info.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::unlinkat(m_fd, encoded.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

bool FolderHandle::removeEmptyFolder(const QString& name) const {
    return ::unlinkat(m_fd, QFile::encodeName(name).constData(), AT_REMOVEDIR) == 0;
}

bool FolderHandle::moveNoReplace(const QString& name, const FolderHandle& to,
                                 const QString& toName) const {
    // RENAME_NOREPLACE checks and renames in one step, so nothing can appear at the target between
    // a test and the move. Both folders must be on the same file system.
    return ::renameat2(m_fd, QFile::encodeName(name).constData(), to.m_fd,
                       QFile::encodeName(toName).constData(), RENAME_NOREPLACE) == 0;
}

// Makes changes to the folder's entries, such as a rename, durable; the contents of its files need
// their own fsync.
void FolderHandle::sync() const {
    ::fsync(m_fd);
}
