#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace VolumeSpare {

// The bytes available to the user on the volume that holds `path`, or its nearest existing
// ancestor. The largest value when the system does not say; none when it cannot be asked.
std::optional<std::int64_t> measure(const QString& path);

} // namespace VolumeSpare
