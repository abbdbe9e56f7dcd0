#pragma once

// macOS: NSBundle mainBundle bundlePath.

#include <QString>
#include <optional>

// Where the running program's application bundle lives. The program ships as a bundle
// ("Name.app/Contents/MacOS/<executable>"); a build run straight from its build folder has
// no bundle and gets none.
namespace RunningBundle {

std::optional<QString> location();

// The bundle that holds the executable at `executable`, or none when it is not laid out
// inside one.
std::optional<QString> holding(const QString& executable);

} // namespace RunningBundle
