#pragma once

#include <string>

// Copies files and folders the way a bundle must be copied to stay intact: modes, symbolic
// links as links, timestamps and extended attributes (and the owner when run as root). Write
// rights of group and others are dropped.
namespace TreeCopier {

// Copies `source` to `destination`. A source folder's contents are merged into the
// destination folder, which is created when missing; a source file lands at `destination`,
// or inside it when that is an existing folder. Throws ToolFailure.
void copy(const std::string& source, const std::string& destination);

// Creates `path` and any missing folders above it. Throws ToolFailure.
void makeFolders(const std::string& path);

} // namespace TreeCopier
