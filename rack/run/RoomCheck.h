#pragma once

#include "VolumeSpare.h"

#include <QList>
#include <QString>
#include <catalog/Catalog.h>
#include <cstdint>
#include <functional>
#include <installer/Places.h>
#include <optional>

// Whether every volume a run writes to has room for it, asked before the run starts. Each
// archive is downloaded into the temporary folder, then unpacked beside its target and put in
// place there, the old copy staying until the new one is in: one archive's size on the
// temporary folder's volume, two on its target's. When all of it is on one volume that is
// three times the queue, which must be strictly less than what the volume has.
namespace RoomCheck {

// Bytes a run needs on the volume that holds `path`.
struct Need {
    QString path;
    std::int64_t bytes = 0;

    bool operator==(const Need&) const = default;
};

// A volume without room for the run.
struct Shortage {
    // What the user calls the volume; empty for the Mac's own disk.
    QString volumeName;
    std::int64_t needed = 0;

    bool operator==(const Shortage&) const = default;
};

// What installing `queue` needs where: downloads in `temporary`, apps in the applications
// folder (the program's own update, when `ownUpdate` is its index, beside `ownLocation`),
// packs in the packs folder. A queue whose sizes sum to 0 counts as 1 byte.
QList<Need> needs(const QList<CatalogItem>& queue, const QString& temporary, const Places& places,
                  std::optional<qsizetype> ownUpdate, const std::optional<QString>& ownLocation);

// The first volume, in the order of `needs`, whose spare bytes are not strictly more than the
// sum it is asked to hold; a path that cannot be measured counts as having room.
std::optional<Shortage>
firstShort(const QList<Need>& needs,
           const std::function<std::optional<VolumeSpare::Volume>(const QString&)>& measure);

// The notice's text for a shortage.
QString sentence(const Shortage& shortage);

} // namespace RoomCheck
