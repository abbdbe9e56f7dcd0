#pragma once

#include "ArchiveHandles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A file entry that lands: where it is in the archive, its name, and its size, which is what
// sharing the files out among the workers weighs.
struct PlannedFile {
    std::size_t index = 0;
    std::string name;
    std::int64_t size = 0;
};

// What unpacking an archive writes, read from its directory and entry headers alone (no data),
// so that its files can be written in any order with the result of writing every entry in turn.
struct UnpackPlan {
    // The folders and links that land, in the archive's order, each a copy of its entry with the
    // mode already cleared of what a download may not have.
    std::vector<ArchiveEntryCopy> folders;
    std::vector<ArchiveEntryCopy> links;
    std::vector<PlannedFile> files;
    // The folders no entry names but that something lands in, parents first.
    std::vector<std::string> implicitFolders;
    // The first entry refused, if any: the plan holds only what came before it, which lands as
    // it would have, and then the unpacking fails with this message.
    std::optional<std::string> refusal;
    // Most archives hold no AppleDouble file; only those that do are read a second time.
    bool holdsAppleDouble = false;
};

namespace UnpackPlanner {

// Reads every header of the archive open in `reader` (nothing has been read from it yet).
UnpackPlan plan(archive* reader, const std::string& archivePath);

} // namespace UnpackPlanner
