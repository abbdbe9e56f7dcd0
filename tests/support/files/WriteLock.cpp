/*
 * Takes write access away in the constructor and gives it back in the destructor, by one of two
 * routes chosen from the effective user id. m_locked tells whether the change took, and m_usedFlag
 * which route to undo.
 */
#include "WriteLock.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool setImmutable(const QString& path, bool on) {
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Works on the flags just read, so the item's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
}

} // namespace

WriteLock::WriteLock(const QString& path) : m_path(path) {
    if (::geteuid() == 0) {
        m_usedFlag = m_locked = setImmutable(path, true);
        return;
    }
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) == 0) {
        m_oldMode = info.st_mode & 07777;
        // A mode of 0644 becomes 0444, while m_oldMode keeps 0644 for the destructor.
        m_locked = ::chmod(name.constData(), m_oldMode & ~0222u) == 0;
    }
}

WriteLock::~WriteLock() {
    if (!m_locked) {
        return;
    }
    if (m_usedFlag) {
        setImmutable(m_path, false);
    } else {
        ::chmod(QFile::encodeName(m_path).constData(), m_oldMode);
    }
}
