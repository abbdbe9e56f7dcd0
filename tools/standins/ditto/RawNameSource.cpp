/*
 * Serves an archive to libarchive through read, seek and skip callbacks, replacing single bytes on
 * their way out while the file itself stays untouched. The constructor walks the central directory
 * once and records the replacements by file offset; read then lays them over each block it hands
 * on. Position, read size and block belong to one source, while the descriptor and the finished
 * map are shared with its siblings. Since each read of the file names its own offset, siblings do
 * not disturb one another's place.
 */
#include "RawNameSource.h"

#include "ToolFailure.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that reading costs few system calls, small enough to keep memory flat.
constexpr std::size_t blockSize = std::size_t{256} * 1024;
// Enough for an entry's local header with its name and extra fields in one read, as a rule.
constexpr std::size_t firstReadSize = std::size_t{4} * 1024;
// Bit 11 lies in the second byte of the little-endian flags, so clearing it changes one byte.
constexpr std::uint16_t utf8NameFlag = 1 << 11;
constexpr std::uint16_t unicodePathField = 0x7075;
constexpr std::uint16_t zip64Field = 0x0001;
// No zip writer gives a field this kind; libarchive passes over kinds it does not know.
constexpr std::uint16_t unknownField = 0xffff;
constexpr std::size_t endRecordSize = 22;
constexpr std::size_t longestComment = 0xffff;

std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16;
}

std::uint64_t le64(const unsigned char* p) {
    return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

bool hasSignature(const unsigned char* p, unsigned char third, unsigned char fourth) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

} // namespace

// The size must be set before the changes are looked for, because readAt checks each range against
// it.
RawNameSource::RawNameSource(int fd, const std::string& path)
    : m_fd(fd), m_readSize(firstReadSize), m_block(blockSize) {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        throw ToolFailure("can't open " + path + ": " + std::strerror(errno));
    }
    m_size = info.st_size;
    m_changes = std::make_shared<const Changes>(findChanges());
}

RawNameSource::RawNameSource(int fd, la_int64_t size, std::shared_ptr<const Changes> changes)
    : m_fd(fd), m_size(size), m_readSize(firstReadSize), m_block(blockSize),
      m_changes(std::move(changes)) {}

std::unique_ptr<RawNameSource> RawNameSource::sibling() const {
    return std::unique_ptr<RawNameSource>(new RawNameSource(m_fd, m_size, m_changes));
}

// Starting over at position 0 lets the same source serve another reader after the first is done.
int RawNameSource::openIn(archive* reader) {
    m_position = 0;
    m_readSize = firstReadSize;
    archive_read_set_callback_data(reader, this);
    archive_read_set_read_callback(reader, &RawNameSource::read);
    archive_read_set_seek_callback(reader, &RawNameSource::seek);
    archive_read_set_skip_callback(reader, &RawNameSource::skip);
    return archive_read_open1(reader);
}

// Fills all of `size` or reports false, and shows the file's real bytes, without the changes. The
// range is compared by subtraction, so a huge offset from a damaged header cannot overflow the
// sum.
bool RawNameSource::readAt(la_int64_t offset, unsigned char* into, std::size_t size) const {
    if (offset < 0 || offset > m_size || la_int64_t(size) > m_size - offset) {
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(m_fd, into + done, size - done, off_t(offset + la_int64_t(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

std::optional<std::vector<unsigned char>> RawNameSource::fieldsAt(la_int64_t extra,
                                                                  std::size_t extraSize) const {
    std::vector<unsigned char> fields(extraSize);
    if (!readAt(extra, fields.data(), extraSize)) {
        return std::nullopt;
    }
    return fields;
}

// Flags stored as 08 08 have the bit set: the second byte becomes 00 and is recorded at `flags` +
// 1. A header without the flag, or one that cannot be read, adds nothing.
void RawNameSource::clearUtf8Flag(Changes& changes, la_int64_t flags) const {
    std::array<unsigned char, 2> flagBytes{};
    if (readAt(flags, flagBytes.data(), 2) && (le16(flagBytes.data()) & utf8NameFlag) != 0) {
        changes[flags + 1] = (unsigned char)(flagBytes[1] & ~(utf8NameFlag >> 8));
    }
}

// Each field is a two-byte kind, a two-byte data size and the data, hence the step of 4 plus the
// size. Only the kind is replaced: the size must stay, or the reader would lose its place among
// the fields that follow.
void RawNameSource::hideUnicodePaths(Changes& changes, la_int64_t extra,
                                     const std::vector<unsigned char>& fields) {
    for (std::size_t at = 0; at + 4 <= fields.size(); at += 4 + le16(&fields[at + 2])) {
        if (le16(&fields[at]) == unicodePathField) {
            changes[extra + la_int64_t(at)] = unknownField & 0xff;
            changes[extra + la_int64_t(at) + 1] = unknownField >> 8;
        }
    }
}

// Finds the central directory the way the reader does (the last end record, and the zip64
// record its locator names), then every entry there and its local header. An archive this
// cannot make sense of is left as it is: the reader then judges it on its own.
RawNameSource::Changes RawNameSource::findChanges() const {
    Changes changes;
    // The end record is followed only by its comment, so it starts within the last 22 + 65535 =
    // 65557 bytes.
    const std::size_t tailSize =
        std::size_t(std::min<la_int64_t>(m_size, endRecordSize + longestComment));
    std::vector<unsigned char> tail(tailSize);
    if (tailSize < endRecordSize || !readAt(m_size - la_int64_t(tailSize), tail.data(), tailSize)) {
        return changes;
    }
    // Starts one past the last place where a whole record fits, since the loop steps down before
    // it tests. With a tail of 100 bytes the first place tested is 78, and the search then goes
    // backwards to find the last signature.
    std::size_t end = tailSize - endRecordSize + 1;
    do {
        --end;
    } while (end > 0 && !hasSignature(&tail[end], 5, 6));
    if (!hasSignature(&tail[end], 5, 6)) {
        return changes;
    }
    const la_int64_t endPosition = m_size - la_int64_t(tailSize) + la_int64_t(end);
    std::uint64_t entries = le16(&tail[end + 10]);
    std::uint64_t directorySize = le32(&tail[end + 12]);
    std::uint64_t directoryOffset = le32(&tail[end + 16]);
    la_int64_t directoryEnd = endPosition;
    // The zip64 locator takes the 20 bytes right before the end record, and its own offset 8 holds
    // the position of the zip64 record. That record's wider values then replace all three read
    // above, and the directory ends where it starts.
    if (end >= 20 && hasSignature(&tail[end - 20], 6, 7)) {
        std::array<unsigned char, 56> record{};
        const la_int64_t recordPosition = la_int64_t(le64(&tail[end - 20 + 8]));
        if (!readAt(recordPosition, record.data(), record.size()) ||
            !hasSignature(record.data(), 6, 6)) {
            return changes;
        }
        entries = le64(&record[32]);
        directorySize = le64(&record[40]);
        directoryOffset = le64(&record[48]);
        directoryEnd = recordPosition;
    }
    // Keeps the subtraction below from going under zero.
    if (directorySize > std::uint64_t(directoryEnd)) {
        return changes;
    }
    // Bytes in front of the archive (a self-extracting stub) move every recorded offset.
    const la_int64_t directory = directoryEnd - la_int64_t(directorySize);
    // If the directory ends at 1700 and is 200 bytes long, it starts at 1500; with a recorded
    // offset of 1000 the base is 500, and a local header recorded at 0 is looked for at 500. A
    // recorded offset beyond the directory's real start gives base 0.
    const la_int64_t base =
        directoryOffset <= std::uint64_t(directory) ? directory - la_int64_t(directoryOffset) : 0;

    la_int64_t at = directory;
    // Stopping at the directory's end bounds the walk even when the entry count is far too large.
    for (std::uint64_t i = 0; i < entries && at < directoryEnd; ++i) {
        std::array<unsigned char, 46> header{};
        // A damaged header ends the walk, but the changes found up to it are kept.
        if (!readAt(at, header.data(), header.size()) || !hasSignature(header.data(), 1, 2)) {
            return changes;
        }
        const std::size_t nameSize = le16(&header[28]);
        const std::size_t extraSize = le16(&header[30]);
        const std::size_t commentSize = le16(&header[32]);
        const la_int64_t extra = at + 46 + la_int64_t(nameSize);
        // Read once: the Unicode path fields are hidden and the zip64 field is looked up in
        // the same bytes.
        const std::optional<std::vector<unsigned char>> fields = fieldsAt(extra, extraSize);
        // The flags are at offset 8 of a directory header and at offset 6 of a local one.
        clearUtf8Flag(changes, at + 8);
        if (fields) {
            hideUnicodePaths(changes, extra, *fields);
        }

        std::uint64_t local = le32(&header[42]);
        // All ones means that the real offset is in the zip64 field.
        if (local == 0xffffffff) {
            if (!fields) {
                return changes;
            }
            for (std::size_t f = 0; f + 4 <= extraSize; f += 4 + le16(&(*fields)[f + 2])) {
                const std::size_t size = le16(&(*fields)[f + 2]);
                if (le16(&(*fields)[f]) != zip64Field) {
                    continue;
                }
                // The field holds only the values the header could not: sizes first.
                std::size_t skipped = (le32(&header[24]) == 0xffffffff ? 8 : 0) +
                                      (le32(&header[20]) == 0xffffffff ? 8 : 0);
                // With both sizes moved into the field as well, 16 bytes come first, so the field
                // must hold at least 24. The offset is taken only if it fits both in this field
                // and in the bytes read.
                if (f + 4 + skipped + 8 <= extraSize && skipped + 8 <= size) {
                    local = le64(&(*fields)[f + 4 + skipped]);
                }
            }
        }
        std::array<unsigned char, 30> localHeader{};
        const la_int64_t localAt = base + la_int64_t(local);
        // An entry whose local header is not found where expected is passed over, and the walk
        // goes on. The local name and extra lengths are read afresh because they may differ from
        // the directory's.
        if (readAt(localAt, localHeader.data(), localHeader.size()) &&
            hasSignature(localHeader.data(), 3, 4)) {
            const la_int64_t localExtra = localAt + 30 + le16(&localHeader[26]);
            clearUtf8Flag(changes, localAt + 6);
            if (const auto localFields = fieldsAt(localExtra, le16(&localHeader[28]))) {
                hideUnicodePaths(changes, localExtra, *localFields);
            }
        }
        at = extra + la_int64_t(extraSize + commentSize);
    }
    return changes;
}

la_ssize_t RawNameSource::read(archive*, void* self, const void** buffer) {
    auto* source = static_cast<RawNameSource*>(self);
    ssize_t got = 0;
    do {
        got = ::pread(source->m_fd, source->m_block.data(), source->m_readSize,
                      off_t(source->m_position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return ARCHIVE_FATAL;
    }
    const la_int64_t start = source->m_position;
    const la_int64_t stop = start + got;
    // A block of 8192 bytes read at 4096 takes the changes from 4096 to 12287; the sorted map
    // gives them without a scan from its beginning.
    for (auto it = source->m_changes->lower_bound(start);
         it != source->m_changes->end() && it->first < stop; ++it) {
        source->m_block[std::size_t(it->first - start)] = it->second;
    }
    source->m_position = stop;
    // Sequential reads grow from 4 KiB by doubling until they reach the 256 KiB block.
    source->m_readSize = std::min(source->m_readSize * 2, source->m_block.size());
    *buffer = source->m_block.data();
    return got;
}

// A seek to the current position keeps the read size, since the reader is still going forward. A
// target past the end is accepted; the next read there returns 0, the end of the data.
la_int64_t RawNameSource::seek(archive*, void* self, la_int64_t offset, int whence) {
    auto* source = static_cast<RawNameSource*>(self);
    const la_int64_t from = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? source->m_position
                                                 : source->m_size;
    const la_int64_t target = from + offset;
    if (target < 0) {
        return ARCHIVE_FATAL;
    }
    if (target != source->m_position) {
        source->m_readSize = firstReadSize;
    }
    source->m_position = target;
    return target;
}

// Skips no further than the end and returns the distance really moved. After a seek past the end,
// `left` is 0, so the position stays put.
la_int64_t RawNameSource::skip(archive*, void* self, la_int64_t request) {
    auto* source = static_cast<RawNameSource*>(self);
    const la_int64_t left = std::max<la_int64_t>(source->m_size - source->m_position, 0);
    const la_int64_t step = std::clamp<la_int64_t>(request, 0, left);
    if (step > 0) {
        source->m_readSize = firstReadSize;
    }
    source->m_position += step;
    return step;
}
