#include "RecordsFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <installer/InstallError.h>
#include <installer/placement/DurableFile.h>
#include <installer/placement/StagingFolder.h>
#include <platform/files/BoundedFileBytes.h>
#include <platform/files/MoveAside.h>
#include <sys/stat.h>

namespace {

const QString recordsName = QStringLiteral("installed.json");

QString recordsPath(const QString& support) {
    return QDir(support).filePath(recordsName);
}

std::optional<InstallRecord> recordFrom(const QJsonValue& value) {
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
    return InstallRecord{.version = version.toString(), .build = number};
}

// The records in the file at `path`; none when it cannot be opened or read as records. Read
// on the main thread while a catalog is applied, so a pipe planted there answers at once.
std::optional<InstallRecords> readRecords(const QString& path) {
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
    InstallRecords result;
    for (auto member = top.begin(); member != top.end(); ++member) {
        const std::optional<InstallRecord> record = recordFrom(member.value());
        if (!record) {
            return std::nullopt;
        }
        result.insert(member.key(), *record);
    }
    return result;
}

// `text` as a JSON string, quotes and escapes included.
QByteArray jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Compact JSON with "version" before "build" in every record, which a JSON object type that
// sorts its keys cannot give.
QByteArray encode(const InstallRecords& records) {
    QByteArray json = "{";
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (it != records.cbegin()) {
            json += ',';
        }
        json += jsonString(it.key()) + ":{\"version\":" + jsonString(it->version) +
                ",\"build\":" + QByteArray::number(qint64(it->build)) + '}';
    }
    return json + '}';
}

} // namespace

InstallRecords RecordsFile::read() const {
    return readRecords(recordsPath(support)).value_or(InstallRecords{});
}

InstallRecords RecordsFile::readToChange() const {
    const QString path = recordsPath(support);
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    if (std::optional<InstallRecords> found = readRecords(path)) {
        return *found;
    }
    // What cannot be read here may still be read by a person or a later version: it is kept.
    if (!moveAside(path)) {
        throw InstallError::ownFolder(support);
    }
    return {};
}

void RecordsFile::save(const InstallRecords& records) const {
    if (!QDir().mkpath(support)) {
        throw InstallError::ownFolder(support);
    }
    // Written to disk in a staging folder beside the old file and renamed over it: a crash
    // leaves the old or the new records, never a torn file, and recovery removes what a
    // killed write left.
    const StagingFolder staging(StagingFolder::make(support, support));
    const QString fresh = staging.filePath(recordsName);
    const QString final = recordsPath(support);
    if (!DurableFile::writeSynced(fresh, encode(records))) {
        throw InstallError::ownFolder(support);
    }
    hooks.reach(InstallPoint::writingRecords);
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(final).constData()) != 0) {
        throw InstallError::ownFolder(support);
    }
    DurableFile::syncFolder(support);
}
