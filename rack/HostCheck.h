#pragma once

#include <QString>
#include <optional>

// Finds a music program that may be running the maker's plugins, so the user can close it
// before they are replaced.
namespace HostCheck {

// The first running application (in the system's order) whose bundle identifier is a
// known host, by its shown name; else "A music program" when the plugin's own process
// runs; else none.
std::optional<QString> openHost();

// The shown name of a known host's bundle identifier.
std::optional<QString> hostName(const QString& bundleID);

} // namespace HostCheck
