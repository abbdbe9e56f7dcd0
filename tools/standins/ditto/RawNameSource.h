#pragma once

#include <archive.h>
#include <map>
#include <memory>
#include <optional>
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

    // Another source over the same archive showing the same changes, for a second reader that
    // works beside this one (on another thread), without reading the directory again.
    std::unique_ptr<RawNameSource> sibling() const;

private:
    using Changes = std::map<la_int64_t, unsigned char>;
    RawNameSource(int fd, la_int64_t size, std::shared_ptr<const Changes> changes);

    static la_ssize_t read(archive*, void* self, const void** buffer);
    static la_int64_t seek(archive*, void* self, la_int64_t offset, int whence);
    static la_int64_t skip(archive*, void* self, la_int64_t request);

    bool readAt(la_int64_t offset, unsigned char* into, std::size_t size) const;
    Changes findChanges() const;
    // An entry header's extra fields, `extraSize` bytes from `extra`; none when unreadable.
    std::optional<std::vector<unsigned char>> fieldsAt(la_int64_t extra,
                                                       std::size_t extraSize) const;
    // Clears the UTF-8 name flag of the entry header whose flags are at `flags`.
    void clearUtf8Flag(Changes& changes, la_int64_t flags) const;
    // Renames the Unicode path fields among `fields`, read from `extra`, to an unknown kind.
    static void hideUnicodePaths(Changes& changes, la_int64_t extra,
                                 const std::vector<unsigned char>& fields);

    int m_fd = -1;
    la_int64_t m_size = 0;
    la_int64_t m_position = 0;
    // How much the next read asks for: small after a jump, since the reader jumps to every
    // entry's header and may need only that header, doubling while it reads on.
    std::size_t m_readSize = 0;
    std::vector<unsigned char> m_block;
    // Byte offset in the file -> the byte the reader sees there instead. Never changed once
    // found, so siblings on other threads share it.
    std::shared_ptr<const Changes> m_changes;
};
