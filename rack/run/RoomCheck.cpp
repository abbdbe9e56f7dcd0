/*
 * Works out how many bytes a run asks of each volume and finds the first one that cannot hold
 * them. needs() turns the queue into paths with byte counts, firstShort() adds those up by volume
 * using the measure function it is handed, and sentence() words the result for the user. Sums stop
 * at the largest 64-bit value instead of wrapping, so an enormous queue still counts as too big.
 */
#include "RoomCheck.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <limits>
#include <platform/desktop/ByteCountFormatter.h>

namespace {

constexpr auto most = std::numeric_limits<std::int64_t>::max();

std::int64_t sum(std::int64_t a, std::int64_t b) {
    // b must not be negative, or most - b would itself overflow; callers clamp sizes to 0 first.
    return a > most - b ? most : a + b;
}

std::int64_t twice(std::int64_t bytes) {
    return bytes > most / 2 ? most : 2 * bytes;
}

} // namespace

namespace RoomCheck {

QList<Need> needs(const QList<CatalogItem>& queue, const QString& temporary, const Places& places,
                  std::optional<qsizetype> ownUpdate, const std::optional<QString>& ownLocation) {
    std::int64_t total = 0;
    for (const CatalogItem& item : queue) {
        total = sum(total, std::max<std::int64_t>(item.file.size, 0));
    }
    QList<Need> found;
    for (qsizetype index = 0; index < queue.size(); ++index) {
        const CatalogItem& item = queue[index];
        std::int64_t size = std::max<std::int64_t>(item.file.size, 0);
        // Only the first item gets the single byte, so an all-zero queue on one volume asks for 1
        // + 2 = 3 bytes.
        if (total == 0 && index == 0) {
            size = 1;
        }
        QString target = item.kind == CatalogItem::Kind::pack ? places.packs : places.applications;
        if (ownUpdate == index && ownLocation) {
            target = QFileInfo(*ownLocation).absolutePath();
        }
        found << Need{temporary, size} << Need{target, twice(size)};
    }
    return found;
}

std::optional<Shortage>
firstShort(const QList<Need>& needs,
           const std::function<std::optional<VolumeSpare::Volume>(const QString&)>& measure) {
    // Each path is measured once; volumes are added up in the order they were first met.
    QMap<QString, std::optional<VolumeSpare::Volume>> measured;
    QList<VolumeSpare::Volume> order;
    QMap<QString, std::int64_t> asked;
    for (const Need& need : needs) {
        // A path whose measuring failed is stored as empty, so contains() still finds it and it is
        // not asked again.
        if (!measured.contains(need.path)) {
            measured.insert(need.path, measure(need.path));
        }
        const std::optional<VolumeSpare::Volume> volume = measured.value(need.path);
        if (!volume) {
            continue;
        }
        if (!asked.contains(volume->id)) {
            order.append(*volume);
        }
        asked[volume->id] = sum(asked.value(volume->id), need.bytes);
    }
    for (const VolumeSpare::Volume& volume : order) {
        // An exact fit is short: 300 bytes asked with 300 spare is reported, with 301 spare it
        // passes.
        if (!(asked.value(volume.id) < volume.spare)) {
            return Shortage{volume.name, asked.value(volume.id)};
        }
    }
    return std::nullopt;
}

QString sentence(const Shortage& shortage) {
    const QString where =
        shortage.volumeName.isEmpty()
            ? QStringLiteral("your Mac")
            : QStringLiteral("the disk \"") + shortage.volumeName + QStringLiteral("\"");
    return QStringLiteral("This needs about ") +
           ByteCountFormatter::file(shortage.needed).toUpper() + QStringLiteral(" free on ") +
           where + QStringLiteral(". Clear some space and press START again.");
}

} // namespace RoomCheck
