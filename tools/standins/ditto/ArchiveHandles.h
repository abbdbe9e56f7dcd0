#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <memory>

// Owning handles for libarchive objects and entries, so every path out of the tool frees them.
struct ArchiveReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct ArchiveWriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadFree>;
using ArchiveWriter = std::unique_ptr<archive, ArchiveWriteFree>;
struct ArchiveEntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using ArchiveEntryCopy = std::unique_ptr<archive_entry, ArchiveEntryFree>;
