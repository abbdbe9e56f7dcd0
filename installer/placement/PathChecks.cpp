/*
 * Answers questions about paths from what the file system reports at that moment, changing nothing
 * and sharing no state. Except for the write test, links are examined as links, not as what they
 * point to.
 */
#include "PathChecks.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool existsAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// access follows links, so for a link the answer is about what it points to.
bool isWritable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Tests every step with lstat: "A/B.app" checks folder/A, then folder/A/B.app, and a link or plain
// file at either gives false. `folder` itself is not tested.
bool isRealFolderBelow(const QString& folder, const QString& relative) {
    QString path = folder;
    for (const QString& component : relative.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + component;
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return false;
        }
    }
    return true;
}

bool holdsSymbolicLink(const QString& folder) {
    DIR* top = ::opendir(QFile::encodeName(folder).constData());
    if (!top) {
        return false;
    }
    // A stack of open folders rather than recursion; every entry is looked at through the
    // folder that was opened.
    std::vector<DIR*> listings{top};
    bool found = false;
    while (!found && !listings.empty()) {
        // readdir returns null both at the end and on an error. Clearing errno first tells them
        // apart, and an error counts as a link found.
        errno = 0;
        const dirent* entry = ::readdir(listings.back());
        if (!entry) {
            found = errno != 0;
            ::closedir(listings.back());
            listings.pop_back();
            continue;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        const int parent = ::dirfd(listings.back());
        struct stat info {};
        if (::fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            found = true;
        } else if (S_ISDIR(info.st_mode)) {
            const int inner =
                ::openat(parent, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // fdopendir takes over the descriptor when it succeeds, so it is closed by hand only
            // when that fails.
            DIR* listing = inner < 0 ? nullptr : ::fdopendir(inner);
            if (!listing) {
                if (inner >= 0) {
                    ::close(inner);
                }
                found = true;
            } else {
                listings.push_back(listing);
            }
        }
    }
    // Stopping at the first find leaves that folder and those above it open.
    for (DIR* listing : listings) {
        ::closedir(listing);
    }
    return found;
}
