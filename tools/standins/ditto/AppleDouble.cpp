/*
 * Decodes AppleDouble bytes into extended attributes and maps sidecar names to the paths they
 * describe. Parsing goes from the header to a table of entries, and from the Finder information
 * entry on into the "ATTR" block behind it. Each offset and length is checked against the whole
 * file before it is used, and one bad range discards everything found so far.
 */
#include "AppleDouble.h"

#include "PathRules.h"

#include <algorithm>
#include <cstdint>
#include <platform/codesign/Utf8.h>

namespace {

constexpr std::uint32_t magic = 0x00051607;
constexpr std::uint32_t resourceForkEntry = 2;
constexpr std::uint32_t finderInfoEntry = 9;
constexpr std::size_t finderInfoSize = 32;
// The "ATTR" block follows the Finder information after two bytes of padding.
constexpr std::size_t attributeBlockStart = finderInfoSize + 2;
constexpr std::size_t attributeHeaderSize = 36;
constexpr std::size_t attributeEntryFixedSize = 11;
constexpr std::string_view metadataFolder = "__MACOSX";
constexpr std::string_view sidecarPrefix = "._";

std::uint32_t be32(std::string_view bytes, std::size_t at) {
    // Each byte goes through an unsigned type first, since a negative char would otherwise spread
    // its sign over the higher bits.
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

std::uint16_t be16(std::string_view bytes, std::size_t at) {
    return std::uint16_t(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
}

bool fits(std::string_view bytes, std::uint64_t offset, std::uint64_t length) {
    // Subtracting after the first test cannot wrap, while offset + length could. An empty range
    // right at the end still fits.
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

// The attributes of the "ATTR" block at `at`, or false when it is damaged.
bool readAttributeBlock(std::string_view bytes, std::size_t at,
                        std::vector<AppleDouble::Attribute>& into) {
    // The count is the last two bytes of the 36-byte block header, which the caller has already
    // found to be present.
    const std::uint16_t count = be16(bytes, at + 34);
    std::size_t entry = at + attributeHeaderSize;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!fits(bytes, entry, attributeEntryFixedSize)) {
            return false;
        }
        const std::uint32_t offset = be32(bytes, entry);
        const std::uint32_t length = be32(bytes, entry + 4);
        // The stored size counts the closing NUL, so 2 is the smallest size that leaves a name of
        // one byte.
        const std::size_t nameSize = std::uint8_t(bytes[entry + 10]);
        // The value's offset counts from the start of the file, not of the block, which is why the
        // whole file is passed in.
        if (nameSize < 2 || !fits(bytes, entry + attributeEntryFixedSize, nameSize) ||
            !fits(bytes, offset, length)) {
            return false;
        }
        const std::string_view name = bytes.substr(entry + attributeEntryFixedSize, nameSize - 1);
        if (bytes[entry + attributeEntryFixedSize + nameSize - 1] != '\0' ||
            name.find('\0') != std::string_view::npos || !isValidUtf8(name)) {
            return false;
        }
        into.push_back({std::string(name), std::string(bytes.substr(offset, length))});
        // Entries start on multiples of four from the first one: a name size of 6 gives 11 + 6 =
        // 17 bytes, and the next entry follows after 20.
        entry += (attributeEntryFixedSize + nameSize + 3) & ~std::size_t(3);
    }
    return true;
}

} // namespace

namespace AppleDouble {

std::optional<std::vector<Attribute>> attributes(std::string_view bytes) {
    // 26 bytes hold the fixed header, whose last two are the entry count; the 12-byte entries (id,
    // offset, length) follow directly.
    if (bytes.size() < 26 || be32(bytes, 0) != magic) {
        return std::nullopt;
    }
    const std::uint16_t entries = be16(bytes, 24);
    if (!fits(bytes, 26, std::uint64_t(entries) * 12)) {
        return std::nullopt;
    }
    std::vector<Attribute> found;
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::size_t at = 26 + std::size_t(i) * 12;
        const std::uint32_t id = be32(bytes, at);
        const std::uint32_t offset = be32(bytes, at + 4);
        const std::uint32_t length = be32(bytes, at + 8);
        if (!fits(bytes, offset, length)) {
            return std::nullopt;
        }
        const std::string_view data = bytes.substr(offset, length);
        if (id == resourceForkEntry && !data.empty()) {
            found.push_back({"com.apple.ResourceFork", std::string(data)});
        } else if (id == finderInfoEntry && data.size() >= finderInfoSize) {
            const std::string_view finderInfo = data.substr(0, finderInfoSize);
            if (finderInfo.find_first_not_of('\0') != std::string_view::npos) {
                found.push_back({"com.apple.FinderInfo", std::string(finderInfo)});
            }
            // The size test keeps the block's header inside this entry's data, so the reads of the
            // magic and the count stay in bounds. Data without "ATTR" at that place is no error
            // and just adds nothing more.
            if (data.size() >= attributeBlockStart + attributeHeaderSize &&
                data.substr(attributeBlockStart, 4) == "ATTR" &&
                !readAttributeBlock(bytes, offset + attributeBlockStart, found)) {
                return std::nullopt;
            }
        }
    }
    return found;
}

std::optional<std::string> ownerOf(std::string_view name) {
    std::vector<std::string_view> parts = PathRules::components(name);
    // A last component of just "._" is turned away too, as no name would be left after the prefix.
    if (parts.empty() || parts.back().size() <= sidecarPrefix.size() ||
        parts.back().substr(0, sidecarPrefix.size()) != sidecarPrefix) {
        return std::nullopt;
    }
    // Only a leading folder is dropped. The list cannot become empty, because a lone "__MACOSX"
    // has already failed the prefix test.
    if (parts.front() == metadataFolder) {
        parts.erase(parts.begin());
    }
    parts.back().remove_prefix(sidecarPrefix.size());
    std::string owner;
    for (const std::string_view part : parts) {
        // What remains must not be metadata itself: "dir/._._x" becomes "dir/._x" and so has no
        // owner.
        if (isMetadata(part)) {
            return std::nullopt;
        }
        owner += (owner.empty() ? "" : "/") + std::string(part);
    }
    return owner;
}

bool isMetadata(std::string_view name) {
    const std::vector<std::string_view> parts = PathRules::components(name);
    return std::any_of(parts.begin(), parts.end(), [](std::string_view part) {
        return part == metadataFolder || part.substr(0, sidecarPrefix.size()) == sidecarPrefix;
    });
}

} // namespace AppleDouble
