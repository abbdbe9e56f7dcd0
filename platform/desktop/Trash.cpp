#include "Trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <platform/files/AtomicRename.h>
#include <sys/stat.h>
#include <unistd.h>

// Written here rather than taken from QFile::moveToTrash: Qt 6.4's, when it cannot make the
// Trash folder, reports success after moving the item into the working folder.

namespace {

struct TrashFolder {
    QString top;  // the folder holding "files" and "info"
    QString base; // what the item's Path= is written relative to; empty for an absolute Path=
};

std::optional<dev_t> deviceOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_dev;
}

bool makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path)) {
        return false;
    }
    struct stat info {};
    // Never a link: the Trash must be where it is said to be.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

bool prepare(const TrashFolder& trash) {
    return makePrivateFolder(trash.top) &&
           ::chmod(QFile::encodeName(trash.top).constData(), S_IRWXU) == 0 &&
           makePrivateFolder(trash.top + QStringLiteral("/files")) &&
           makePrivateFolder(trash.top + QStringLiteral("/info"));
}

// The user's home Trash.
TrashFolder homeTrash() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return {QDir::cleanPath(data) + QStringLiteral("/Trash"), {}};
}

// The Trash of the volume that holds `path`: ".Trash-<uid>" at the volume's top.
TrashFolder volumeTrash(const QString& path, dev_t device) {
    QString top = QFileInfo(path).absolutePath();
    while (top != QLatin1String("/")) {
        const QString up = QFileInfo(top).absolutePath();
        if (deviceOf(up) != device) {
            break;
        }
        top = up;
    }
    const QString prefix = top == QLatin1String("/") ? QString() : top;
    return {prefix + QStringLiteral("/.Trash-") + QString::number(::geteuid()), top};
}

QByteArray trashInfo(const QString& path, const QString& base) {
    const QString written = base.isEmpty() ? path : QDir(base).relativeFilePath(path);
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(written, "/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() +
           '\n';
}

bool existsInFiles(const TrashFolder& trash, const QString& name) {
    struct stat info {};
    return ::lstat(QFile::encodeName(trash.top + QStringLiteral("/files/") + name).constData(),
                   &info) == 0;
}

// Reserves a name in the Trash by making its info file, never over an existing one.
std::optional<QString> reserve(const TrashFolder& trash, const QString& name,
                               const QByteArray& info) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate =
            attempt == 0 ? name : name + QStringLiteral(" ") + QString::number(attempt + 1);
        const QByteArray infoPath = QFile::encodeName(trash.top + QStringLiteral("/info/") +
                                                      candidate + QStringLiteral(".trashinfo"));
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(infoPath.constData());
            return std::nullopt;
        }
        if (existsInFiles(trash, candidate)) {
            ::unlink(infoPath.constData());
            continue;
        }
        return candidate;
    }
    return std::nullopt;
}

// Moves `path` into `trash` under a name of its own; none when it cannot.
std::optional<QString> moveInto(const TrashFolder& trash, const QString& path) {
    if (!prepare(trash)) {
        return std::nullopt;
    }
    const std::optional<QString> name =
        reserve(trash, QFileInfo(path).fileName(), trashInfo(path, trash.base));
    if (!name) {
        return std::nullopt;
    }
    const QString there = trash.top + QStringLiteral("/files/") + *name;
    if (AtomicRename::exclusive(QFile::encodeName(path).constData(),
                                QFile::encodeName(there).constData()) != 0) {
        QFile::remove(trash.top + QStringLiteral("/info/") + *name + QStringLiteral(".trashinfo"));
        return std::nullopt;
    }
    return there;
}

} // namespace

namespace Trash {

std::optional<QString> move(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const std::optional<dev_t> device = deviceOf(absolute);
    if (!device) {
        return std::nullopt;
    }
    // The home Trash when it is on the item's volume (a rename, never a copy); otherwise the
    // volume's own.
    const TrashFolder home = homeTrash();
    QString existing = home.top;
    while (!deviceOf(existing) && existing != QLatin1String("/")) {
        existing = QFileInfo(existing).absolutePath();
    }
    if (deviceOf(existing) == device) {
        return moveInto(home, absolute);
    }
    return moveInto(volumeTrash(absolute, *device), absolute);
}

} // namespace Trash
