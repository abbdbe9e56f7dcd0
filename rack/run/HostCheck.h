#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <platform/process/SystemTools.h>

// Finds a music program that may be running the maker's plugins, so the user can close it
// before they are replaced.
namespace HostCheck {

// How long the host check may take. A process list that has not answered by then counts as
// no host open: the user pressed START and is not kept waiting on a tool that hangs.
inline constexpr std::chrono::milliseconds answerLimit{2000};

// The first running application (in the system's order) whose bundle identifier is a
// known host, by its shown name; else "A music program" when the plugin's own process
// runs, as the process-list tool `processList` ("pgrep") says within `answerLimit`; else
// none. Blocks its thread while the tool runs, so the rack calls it off the main thread.
std::optional<QString>
openHost(const QString& processList = SystemTools::program(SystemTools::pgrep()));

// The shown name of a known host's bundle identifier.
std::optional<QString> hostName(const QString& bundleID);

} // namespace HostCheck
