/*
 * Keeps two installations from running at once through an flock on a file in the support folder.
 * The lock belongs to the open descriptor, so an InstallLock owns that descriptor, and closing it
 * gives the lock up; the file itself stays.
 */
#include "InstallLock.h"

#include "InstallError.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openLockFile(const QString& support) {
    QDir().mkpath(support);
    // O_NOFOLLOW refuses a link at the file's name. O_CLOEXEC keeps programs started meanwhile
    // from inheriting the descriptor, which would hold the lock after it is closed here.
    const int fd = ::open(QFile::encodeName(support + QStringLiteral("/install.lock")).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw InstallError::cantWrite(support);
    }
    return fd;
}

bool lock(int fd, int how) {
    int result = 0;
    // A signal can interrupt a waiting flock; that is no refusal, so it is asked again.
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
        throw InstallError::cantWrite(support);
    }
    return InstallLock(fd);
}

InstallLock& InstallLock::operator=(InstallLock&& other) noexcept {
    // Without this test, assigning a lock to itself would close its own descriptor and release it.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

InstallLock::~InstallLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
