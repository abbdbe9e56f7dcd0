/*
 * Keeps a list of JSON objects in one file and edits it by read, change and replace. Reading takes
 * no lock, since the file is swapped whole; an update holds a lock file from its read to its
 * write.
 */
#include "RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QStandardPaths>
#include <platform/files/BoundedFileBytes.h>
#include <platform/files/ReplacedFile.h>

namespace {

// Long enough for any honest run to finish; a lock left by a crashed run is detected as
// stale by its dead owner well before this.
constexpr int lockWaitMilliseconds = 10000;

} // namespace

RegistryFile::RegistryFile(const QString& name) {
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    m_path = data.filePath(QStringLiteral("ostrel-standins/") + name + QStringLiteral(".json"));
}

RegistryFile::Entries RegistryFile::entries() const {
    const std::optional<QByteArray> bytes =
        BoundedFile::bytesOf(m_path, BoundedFile::Kind::registry);
    if (!bytes) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    Entries result;
    // Bytes that do not parse give a null document, whose array is empty.
    const QJsonArray array = document.array();
    for (const QJsonValue value : array) {
        if (value.isObject()) {
            result.append(value.toObject());
        }
    }
    return result;
}

bool RegistryFile::update(const std::function<void(Entries&)>& change) const {
    // The lock file lives in this folder, so the folder must exist before the lock can be taken.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        return false;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMilliseconds)) {
        return false;
    }
    // Read only once the lock is held: entries read earlier could miss another run's change, and
    // writing them back would undo it.
    Entries current = entries();
    change(current);

    QJsonArray array;
    for (const QJsonObject& entry : current) {
        array.append(entry);
    }
    return ReplacedFile::write(QFile::encodeName(m_path).constData(),
                               QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString());
}
