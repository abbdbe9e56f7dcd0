#include "RemoveTree.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <platform/files/FolderHandle.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the folder `name` in `parent` for listing, never through a link. A folder without
// read or search rights (one that came out of an archive that way) is first given them by
// name, without following a link there either, and then opened.
int openFolder(int parent, const char* name) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int folder = ::openat(parent, name, flags);
    if (folder < 0 && errno == EACCES &&
        ::fchmodat(parent, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
        folder = ::openat(parent, name, flags);
    }
    return folder;
}

bool removeAt(int parent, const char* name) {
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    }
    const int folder = openFolder(parent, name);
    if (folder < 0) {
        // Swapped for a file or a link since it was looked at: that is removed as it is.
        if (errno == ELOOP || errno == ENOTDIR) {
            return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
        }
        return false;
    }
    // Removing the entries needs write and search rights on the folder itself: changed on the
    // folder that was opened, so a link swapped in meanwhile can never be changed instead.
    struct stat opened {};
    if (::fstat(folder, &opened) != 0 ||
        ((opened.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(folder, S_IRWXU) != 0)) {
        ::close(folder);
        return false;
    }
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool removedAll = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            removedAll = removeAt(::dirfd(listing), entry->d_name) && removedAll;
        }
    }
    ::closedir(listing);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && removedAll;
}

} // namespace

bool removeTree(const QString& path) {
    return !path.isEmpty() && removeAt(AT_FDCWD, QFile::encodeName(path).constData());
}

bool removeTreeIn(const FolderHandle& parent, const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           removeAt(parent.descriptor(), QFile::encodeName(name).constData());
}
