// Reading the install records of packs. A file that is missing, unreadable, not JSON, or
// holds any malformed record counts as empty: a half-trusted record must not make a pack
// look installed at some version.
#include "InstallError.h"
#include "Installer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <fcntl.h>
#include <platform/BoundedFileBytes.h>
#include <platform/MoveAside.h>
#include <sys/stat.h>

namespace {

std::optional<Installer::Record> recordFrom(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue build = object.value(QLatin1String("build"));
    if (!version.isString() || !build.isDouble()) {
        return std::nullopt;
    }
    // toInteger answers its fallback for fractions and values beyond 64 bits; two different
    // fallbacks can only both come back when the number is not a whole 64-bit integer.
    const qint64 number = build.toInteger(0);
    if (number != build.toInteger(1)) {
        return std::nullopt;
    }
    return Installer::Record{.version = version.toString(), .build = number};
}

// The records in the file at `path`; none when it cannot be opened or read as records. Read
// on the main thread while a catalog is applied, so a pipe planted there answers at once.
std::optional<Installer::Records> readRecords(const QString& path) {
    const std::optional<QByteArray> bytes = BoundedFile::bytesOf(path, BoundedFile::Kind::records);
    if (!bytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject top = document.object();
    Installer::Records result;
    for (auto member = top.begin(); member != top.end(); ++member) {
        const std::optional<Installer::Record> record = recordFrom(member.value());
        if (!record) {
            return std::nullopt;
        }
        result.insert(member.key(), *record);
    }
    return result;
}

} // namespace

Installer::Records Installer::records() const {
    return readRecords(QDir(places.support).filePath(QStringLiteral("installed.json")))
        .value_or(Records{});
}

Installer::Records Installer::recordsToChange() const {
    const QString path = QDir(places.support).filePath(QStringLiteral("installed.json"));
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    if (std::optional<Records> read = readRecords(path)) {
        return *read;
    }
    // What cannot be read here may still be read by a person or a later version: it is kept.
    if (!moveAside(path)) {
        throw InstallError::ownFolder(places.support);
    }
    return {};
}
