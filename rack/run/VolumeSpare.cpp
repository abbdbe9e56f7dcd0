/*
 * Finds the volume behind a path that may not exist yet, by climbing to an existing folder and
 * asking QStorageInfo about that.
 */
#include "VolumeSpare.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <limits>

namespace VolumeSpare {

std::optional<Volume> measure(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The root is its own parent, so the test for "/" is what ends the climb.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        existing = QFileInfo(existing).absolutePath();
    }
    const QStorageInfo volume(existing);
    if (!volume.isValid()) {
        return std::nullopt;
    }
    const qint64 available = volume.bytesAvailable();
    const bool isTheMacsOwn =
        volume == QStorageInfo(QDir::homePath()) || volume.rootPath() == QLatin1String("/");
    QString name;
    if (!isTheMacsOwn) {
        name = volume.name().isEmpty() ? QDir(volume.rootPath()).dirName() : volume.name();
    }
    // A negative count means the size is unknown, which must not look like a full disk.
    return Volume{volume.rootPath(), name,
                  available < 0 ? std::numeric_limits<std::int64_t>::max() : available};
}

} // namespace VolumeSpare
