#include "CarriedNotes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <fcntl.h>
#include <installer/DurableFile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString pathIn(const QString& support) {
    return QDir(support).filePath(CarriedNotes::fileName());
}

// The file's bytes when it is a regular file, not a link, of at most the largest size; a pipe
// or device planted there is never waited on.
std::optional<QByteArray> boundedBytes(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size <= CarriedNotes::largestFile) {
        // One byte more than the bound tells a file that grew while it was read.
        QByteArray read(qsizetype(CarriedNotes::largestFile) + 1, '\0');
        qsizetype got = 0;
        for (;;) {
            const ssize_t count = ::read(fd, read.data() + got, size_t(read.size() - got));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                break;
            }
            got += count;
            if (count == 0) {
                read.resize(got);
                bytes = read;
                break;
            }
            if (got == read.size()) {
                break;
            }
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

namespace CarriedNotes {

QString fileName() {
    return QStringLiteral("notes-after-update.json");
}

bool keep(const QString& support, const QStringList& notes, std::int64_t now) {
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("written"), qint64(now)},
                                  {QStringLiteral("notes"), QJsonArray::fromStringList(notes)}})
            .toJson(QJsonDocument::Compact);
    if (bytes.size() > largestFile || !QDir().mkpath(support)) {
        return false;
    }
    return DurableFile::write(support, fileName(), bytes);
}

std::optional<QStringList> read(const QString& support, std::int64_t now) {
    const std::optional<QByteArray> bytes = boundedBytes(pathIn(support));
    if (!bytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    const QJsonObject top = document.object();
    const QJsonValue written = top.value(QLatin1String("written"));
    const QJsonValue notes = top.value(QLatin1String("notes"));
    if (error.error != QJsonParseError::NoError || !written.isDouble() || !notes.isArray()) {
        return std::nullopt;
    }
    // A stamp ahead of the clock is no fresher than one long past: neither came from a
    // relaunch that just happened.
    const std::int64_t age = now - written.toInteger(now + freshFor + 1);
    if (age < 0 || age > freshFor) {
        return std::nullopt;
    }
    QStringList result;
    for (const QJsonValue& note : notes.toArray()) {
        if (!note.isString()) {
            return std::nullopt;
        }
        result.append(note.toString());
    }
    return result;
}

void drop(const QString& support) {
    // Removes whatever is at the name, a link itself rather than what it points to.
    ::unlink(QFile::encodeName(pathIn(support)).constData());
}

} // namespace CarriedNotes
