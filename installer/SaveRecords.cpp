#include "DurableFile.h"
#include "InstallError.h"
#include "Installer.h"
#include "StagingFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {

// `text` as a JSON string, quotes and escapes included.
QByteArray jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Compact JSON with "version" before "build" in every record, which a JSON object type that
// sorts its keys cannot give.
QByteArray encode(const Installer::Records& records) {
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

void Installer::saveRecords(const Records& records) const {
    if (!QDir().mkpath(places.support)) {
        throw InstallError::ownFolder(places.support);
    }
    // Written to disk in a staging folder beside the old file and renamed over it: a crash
    // leaves the old or the new records, never a torn file, and recovery removes what a
    // killed write left.
    const StagingFolder staging(stagingFolder(places.support));
    const QString fresh = staging.filePath(QStringLiteral("installed.json"));
    const QString final = QDir(places.support).filePath(QStringLiteral("installed.json"));
    if (!DurableFile::writeSynced(fresh, encode(records))) {
        throw InstallError::ownFolder(places.support);
    }
    hooks.reach(InstallPoint::writingRecords);
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(final).constData()) != 0) {
        throw InstallError::ownFolder(places.support);
    }
    DurableFile::syncFolder(places.support);
}
