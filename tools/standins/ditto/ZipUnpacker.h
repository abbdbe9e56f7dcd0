#pragma once

#include <string>

// Unpacks a zip archive into a folder, treating every entry as hostile: nothing is ever
// written outside the folder. Throws ToolFailure at the first entry it refuses and for a
// truncated or corrupt archive; what was unpacked before stays where it is.
namespace ZipUnpacker {

void unpack(const std::string& archivePath, const std::string& folder);

} // namespace ZipUnpacker
