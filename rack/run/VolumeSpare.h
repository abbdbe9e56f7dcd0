#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace VolumeSpare {

// A volume, and the bytes on it available to the user.
struct Volume {
    // Tells volumes apart: two paths on one volume get the same (its mount point).
    QString id;
    // What the user calls it; empty for the Mac's own disk (the one holding the home folder).
    QString name;
    std::int64_t spare = 0;

    bool operator==(const Volume&) const = default;
};

// The volume that holds `path`, or its nearest existing ancestor. Its spare bytes are the
// largest value when the system does not say; none when it cannot be asked.
std::optional<Volume> measure(const QString& path);

} // namespace VolumeSpare
