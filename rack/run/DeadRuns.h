#pragma once

#include <QString>
#include <installer/Places.h>
#include <optional>

// What install runs that died (killed, crashed, power cut) left, finished or undone before the
// rack first reads what is installed.
namespace DeadRuns {

// Recovers (installer/Recovery) in the folders an installer with `places` stages in, and the
// downloads in the temporary folder. Skipped when another copy of the program holds the
// install lock (its run recovers itself before it installs anything), or when there is no
// support folder (no run has ever been, and none is made for nothing). Blocks its thread;
// the rack runs it on a worker.
void recover(const Places& places, const std::optional<QString>& runningBundle);

} // namespace DeadRuns
