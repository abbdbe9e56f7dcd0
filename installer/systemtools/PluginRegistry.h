#pragma once

#include <QString>
#include <chrono>

// The system's plugin registry, asked and told through its tools; callable from any thread.
namespace PluginRegistry {

// Whether the registry lists exactly `identifier`; never for the empty text. Asked within the
// registry tool's own time limit, or within `limit` when that passes sooner.
bool lists(const QString& identifier);
bool listsWithin(const QString& identifier, std::chrono::milliseconds limit);
// Registers the app with the system and adds each of its plugins to the registry.
void addPluginsOf(const QString& app);

} // namespace PluginRegistry
