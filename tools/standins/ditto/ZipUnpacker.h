#pragma once

#include <string>

// Unpacks a zip archive into a folder, treating every entry as hostile: nothing is ever
// written outside the folder. Files are inflated on every available core. Throws ToolFailure
// for the first entry it refuses and for a truncated or corrupt archive, once every worker
// has stopped; the entries before a refused one land, other files may have landed beside
// them, and the caller removes the folder (the installer unpacks into a staging folder).
namespace ZipUnpacker {

void unpack(const std::string& archivePath, const std::string& folder);

} // namespace ZipUnpacker
