#pragma once

#include "RackViewRules.h"

#include <QString>
#include <cstdint>

// What the start bar shows, as plain functions of the rack's phase, step message, progress
// and install queue.
namespace StartBarRules {

inline constexpr int lampCount = 16;

// The line under the meter: the running step during an install run, otherwise what START
// would do with the queue as it stands (also while loading or offline).
QString caption(RackViewRules::Phase phase, const QString& message, int queueCount,
                std::int64_t queueBytes);

// Lamp i (0 to 15) lights once the run is (2i + 1)/32 done, so the last lights only at the
// very end; outside a run every lamp is dark.
bool lampLit(RackViewRules::Phase phase, double progress, int lamp);

// The big key: START while idle, usable only when a ready rack has something to install;
// STOP during a run, always usable.
struct StartKey {
    enum class Face { accent, keyLight };

    QString label;
    Face face = Face::accent;
    bool enabled = false;
    // Pressing it cancels the run instead of starting one.
    bool stops = false;

    bool operator==(const StartKey&) const = default;
};
StartKey startKey(RackViewRules::Phase phase, int queueCount);

} // namespace StartBarRules
