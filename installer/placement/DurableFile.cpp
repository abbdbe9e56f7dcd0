#include "DurableFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <platform/files/ReplacedFile.h>
#include <platform/files/VolumeSync.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += count;
    }
    return true;
}

} // namespace

namespace DurableFile {

bool writeSynced(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        return false;
    }
    return true;
}

bool write(const QString& folder, const QString& name, const QByteArray& bytes) {
    return ReplacedFile::write(QFile::encodeName(folder + QLatin1Char('/') + name).constData(),
                               std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool syncTree(const QString& path) {
    // One flush of the whole file system: a tree of thousands of new files would otherwise
    // cost one journal commit each, many times the time it took to write them. It also waits
    // for whatever else is being written there, which is the lesser cost.
    const QByteArray name = QFile::encodeName(path);
    switch (VolumeSync::flush(name.constData())) {
    case VolumeSync::Outcome::flushed:
        return true;
    case VolumeSync::Outcome::failed:
        return false;
    case VolumeSync::Outcome::unsupported:
        break;
    }
    ::nftw(
        name.constData(),
        [](const char* entry, const struct stat* info, int, struct FTW*) {
            if (S_ISREG(info->st_mode) || S_ISDIR(info->st_mode)) {
                const int fd = ::open(entry, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
                if (fd >= 0) {
                    ::fsync(fd);
                    ::close(fd);
                }
            }
            return 0;
        },
        32, FTW_PHYS);
    return true;
}

} // namespace DurableFile
