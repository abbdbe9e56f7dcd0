/*
 * Climbs from the cleaned absolute path to the nearest existing ancestor, then asks the system
 * about the volume holding it.
 */
#include "VolumeSpare.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <limits>

namespace VolumeSpare {

std::optional<std::int64_t> measure(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // For /a/b/c where only /a exists, two steps reach /a; the root test guarantees an end.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        existing = QFileInfo(existing).absolutePath();
    }
    const QStorageInfo volume(existing);
    if (!volume.isValid()) {
        return std::nullopt;
    }
    const qint64 available = volume.bytesAvailable();
    if (available < 0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return available;
}

} // namespace VolumeSpare
