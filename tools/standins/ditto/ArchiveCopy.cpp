/*
 * Streams one archive entry from a libarchive reader to a writer in the order the library needs:
 * header, data blocks, finish. The reader must stand on the entry, with its data still unread. A
 * failure at any step leaves as a ToolFailure.
 */
#include "ArchiveCopy.h"

#include "ToolFailure.h"

namespace ArchiveCopy {

void fail(archive* a, const std::string& what) {
    // The library has no text when no error was recorded, so the detail may be null.
    const char* detail = archive_error_string(a);
    throw ToolFailure(what + (detail ? std::string(": ") + detail : std::string()));
}

namespace {

void copyData(archive* reader, archive* writer, const std::string& name,
              const std::atomic<bool>* stop) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        // Relaxed order is enough, as the flag only ends the loop and no other data is read on the
        // strength of it.
        if (stop && stop->load(std::memory_order_relaxed)) {
            throw ToolFailure("stopped before the end of " + name);
        }
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return;
        }
        // A warning here is a checksum mismatch: the data is corrupt.
        if (status != ARCHIVE_OK) {
            fail(reader, "can't read " + name);
        }
        // The block's own offset is passed on, so gaps between the blocks of a sparse file keep
        // their place.
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            fail(writer, "can't write " + name);
        }
    }
}

} // namespace

void writeEntry(archive* reader, archive* writer, archive_entry* entry, const std::string& name,
                const std::string& verb, const std::atomic<bool>* stop) {
    // Warnings are negative but above the failure codes, so a header or finish that only warns
    // lets the entry go on.
    if (archive_write_header(writer, entry) < ARCHIVE_WARN) {
        fail(writer, "can't " + verb + " " + name);
    }
    if (archive_entry_filetype(entry) == AE_IFREG) {
        copyData(reader, writer, name, stop);
    }
    if (archive_write_finish_entry(writer) < ARCHIVE_WARN) {
        fail(writer, "can't finish " + name);
    }
}

} // namespace ArchiveCopy
