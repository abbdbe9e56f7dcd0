#pragma once

#include <archive_entry.h>
#include <string>

// The unpacker's refusals that look at one entry alone, before anything of it is written.
namespace EntryCheck {

// Refuses what libarchive would create without complaint but could reach outside the folder
// or should never come from a download: names leaving it or that are not UTF-8, links leaving
// it, hard links, devices and pipes. Throws ToolFailure. Clears set-user-ID, set-group-ID and
// the write rights of group and others in `entry`'s mode.
void check(archive_entry* entry, const std::string& name);

} // namespace EntryCheck
