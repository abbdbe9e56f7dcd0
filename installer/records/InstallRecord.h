#pragma once

#include <QMap>
#include <QString>
#include <cstdint>

// One install record of a pack: the version our records say is in its folder.
struct InstallRecord {
    QString version;
    std::int64_t build = 0;

    bool operator==(const InstallRecord&) const = default;
};

// The install records of all packs, by catalog identifier.
using InstallRecords = QMap<QString, InstallRecord>;
