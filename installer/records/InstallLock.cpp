#include "InstallLock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <installer/InstallError.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock file, made when missing. Only a regular file is taken: a link planted at its name
// is not followed, and a pipe is neither waited on nor locked in the file's place.
int openLockFile(const QString& support) {
    QDir().mkpath(support);
    const QString path = support + QStringLiteral("/install.lock");
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ETXTBSY) {
            throw InstallError::inTheWay(path);
        }
        throw InstallError::ownFolder(support);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw InstallError::inTheWay(path);
    }
    return fd;
}

bool lock(int fd, int how) {
    int result = 0;
    do {
        result = ::flock(fd, how);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

std::optional<InstallLock> InstallLock::tryTake(const QString& support) {
    const int fd = openLockFile(support);
    if (!lock(fd, LOCK_EX | LOCK_NB)) {
        ::close(fd);
        return std::nullopt;
    }
    return InstallLock(fd);
}

InstallLock InstallLock::take(const QString& support) {
    const int fd = openLockFile(support);
    if (!lock(fd, LOCK_EX)) {
        ::close(fd);
        throw InstallError::ownFolder(support);
    }
    return InstallLock(fd);
}
