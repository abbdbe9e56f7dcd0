#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <atomic>
#include <string>

// Moving entries from a libarchive reader to a writer, shared by unpacking and copying.
namespace ArchiveCopy {

// Throws ToolFailure with `what` and libarchive's own detail for `a`.
[[noreturn]] void fail(archive* a, const std::string& what);

// Writes one entry's header, its data when it is a regular file, and finishes it. `verb` names
// the work in the failure message ("unpack", "copy"). When `stop` is given and becomes true
// (another thread failed), the copy ends between two blocks with a ToolFailure.
void writeEntry(archive* reader, archive* writer, archive_entry* entry, const std::string& name,
                const std::string& verb, const std::atomic<bool>* stop = nullptr);

} // namespace ArchiveCopy
