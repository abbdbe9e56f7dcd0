#pragma once

// macOS: the same POSIX calls, mkstemp(3), fsync(2) and rename(2).

#include <string_view>
#include <utility>
#include <vector>

// Writing a small file by replacing it: the bytes go to a new file with a name of its own
// beside it, are forced to disk, and the new file is renamed over the name. Whatever was at
// the name (a link planted there included) is replaced itself, never written through, and a
// reader sees the old file or the new one, never half of one. POSIX calls macOS has as they
// are (mkstemp(3), fsync(2), rename(2)); free of Qt for the stand-in tools.
namespace ReplacedFile {

// Replaces `path` with `bytes`, readable and writable by the user only. False when anything
// failed; the old file, if any, is then unchanged and no new file is left behind.
bool write(const char* path, std::string_view bytes);

// Replaces several files that belong together: every new file is written and forced to disk
// before the first is renamed into place, so a failure while writing leaves all the old ones.
// The renames then follow in order.
bool writeTogether(const std::vector<std::pair<const char*, std::string_view>>& files);

} // namespace ReplacedFile
