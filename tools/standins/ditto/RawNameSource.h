#pragma once

#include <archive.h>
#include <map>
#include <string>
#include <vector>

// Hands a zip archive to libarchive so that every entry's name arrives as the bytes the
// archive holds. libarchive turns names flagged as UTF-8 (and Info-ZIP's Unicode path
// fields) into composed form (NFC) on this platform, so a decomposed name, as macOS writes
// them, would land under another name than the one its signature lists. The source shows the
// reader the archive with that flag cleared and those fields renamed to an unknown kind, in
// the central directory and in each local header; nothing else changes. Names that are not
// UTF-8 are still refused by the unpacker, so clearing the flag lets no other name through.
class RawNameSource {
public:
    // Reads the archive open as `fd` (which the caller keeps open, and closes, beyond the
    // source's life) and finds what to change. Throws ToolFailure when it cannot be read.
    RawNameSource(int fd, const std::string& path);
    ~RawNameSource() = default;
    RawNameSource(const RawNameSource&) = delete;
    RawNameSource& operator=(const RawNameSource&) = delete;

    // Opens `reader` on the archive, from its start; libarchive's status. One source serves
    // one reader at a time.
    int openIn(archive* reader);

private:
    static la_ssize_t read(archive*, void* self, const void** buffer);
    static la_int64_t seek(archive*, void* self, la_int64_t offset, int whence);
    static la_int64_t skip(archive*, void* self, la_int64_t request);

    bool readAt(la_int64_t offset, unsigned char* into, std::size_t size) const;
    void findChanges();
    // Changes the entry header whose flags are at `flags` and whose extra fields span
    // `extraSize` bytes from `extra`.
    void changeHeader(la_int64_t flags, la_int64_t extra, std::size_t extraSize);

    int m_fd = -1;
    la_int64_t m_size = 0;
    la_int64_t m_position = 0;
    std::vector<unsigned char> m_block;
    // Byte offset in the file -> the byte the reader sees there instead.
    std::map<la_int64_t, unsigned char> m_changes;
};
