#pragma once

// macOS: the same POSIX *at calls (openat, fstatat, unlinkat, flock), and renameatx_np.

#include "UniqueFd.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// An open folder, reached without following a link at its last step, through which names are
// looked at, opened, moved and read without ever following a link: what a name means is
// settled by the folder that was opened, not by a path that could be changed on the way.
// Stands for the POSIX *at calls on macOS as well (openat, fstatat, unlinkat, flock); the one
// Linux-only call, renameat2 with RENAME_NOREPLACE, is renameatx_np with RENAME_EXCL there.
class FolderHandle {
public:
    enum class Kind { none, file, folder, link, other };

    // Which folder this is, as no other folder made before or after it can be: its inode
    // number and its birth time to the nanosecond (statx's stx_btime; st_birthtimespec on
    // macOS). Nothing written before the folder existed can name it.
    struct Identity {
        std::uint64_t inode = 0;
        std::int64_t bornSeconds = 0;
        std::uint32_t bornNanoseconds = 0;

        bool operator==(const Identity&) const = default;
    };

    // The folder at `path`; none when it is not a folder or its last step is a link.
    static std::optional<FolderHandle> open(const QString& path);

    FolderHandle(FolderHandle&&) noexcept = default;
    FolderHandle& operator=(FolderHandle&&) noexcept = default;

    // Another handle on this same folder.
    std::optional<FolderHandle> duplicate() const;
    // The folder `name` inside this one, never through a link.
    std::optional<FolderHandle> openFolder(const QString& name) const;
    // The folder at `relative` ("a/b/c") below this one, every step without following a link.
    std::optional<FolderHandle> openBelow(const QString& relative) const;

    // What `name` is, the link itself for a link.
    Kind kindOf(const QString& name) const;
    // Names of entries whose names start with `prefix` and are of `kind` (links are links).
    QStringList entries(const QString& prefix, Kind kind) const;

    // None when the file system keeps no birth time: then no folder on it can be named.
    std::optional<Identity> identity() const;
    // Whether this folder belongs to this process's user.
    bool ownedByUser() const;
    // Takes an exclusive lock on the folder if nobody holds one; held while this lives.
    bool tryLock() const;

    // Takes the lock of the regular file `name` if nobody holds it and removes it while held;
    // false when it is held (a live run's), not a regular file of this user, or stays.
    bool removeFileIfFree(const QString& name) const;
    // Removes the empty folder `name`; false when it holds anything.
    bool removeEmptyFolder(const QString& name) const;
    // Moves `name` here to `toName` in `to`, never replacing what is there.
    bool moveNoReplace(const QString& name, const FolderHandle& to, const QString& toName) const;
    // Forces the folder's entries to disk.
    void sync() const;

    // For helpers that walk further through the same descriptor (RemoveTree, the bounded
    // reader).
    int descriptor() const { return m_fd.get(); }

private:
    explicit FolderHandle(int fd) : m_fd(fd) {}
    UniqueFd m_fd;
};
