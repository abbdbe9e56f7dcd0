#include "InfoListBytes.h"

#include <algorithm>
#include <cstdint>
#include <platform/files/BoundedFile.h>
#include <vector>

namespace InfoListBytes {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// The XML reader must see the same elements as this scan, however the markup is written. So
// only markup that every reader splits alike is let through: each '<' opens one piece of
// markup that ends at the next '>' and holds no other '<'; quotes inside a tag pair up before
// that '>'; comments, character data and instructions end exactly at that '>'; a document
// type declares nothing inline. Every element that is opened and not closed at once counts
// one level, whatever its name, so the count is never below the reader's own.
bool xmlIsWithinLimits(std::string_view xml) {
    if (xml.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t at = 0;
    while (at < xml.size() && isSpace(xml[at])) {
        ++at;
    }
    if (at == xml.size() || xml[at] != '<') {
        return false;
    }
    int depth = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view markup = xml.substr(at, end - at + 1);
        if (markup.find('<', 1) != std::string_view::npos) {
            return false;
        }
        const auto endsWith = [&](std::string_view closing, std::size_t opening) {
            return markup.size() >= opening + closing.size() &&
                   markup.substr(markup.size() - closing.size()) == closing;
        };
        const bool quotesPair = std::count(markup.begin(), markup.end(), '"') % 2 == 0;
        if (startsWith(markup, 0, "<!--")) {
            if (!endsWith("-->", 4)) {
                return false;
            }
        } else if (startsWith(markup, 0, "<![CDATA[")) {
            if (!endsWith("]]>", 9)) {
                return false;
            }
        } else if (startsWith(markup, 0, "<?")) {
            if (!quotesPair || !endsWith("?>", 2)) {
                return false;
            }
        } else if (startsWith(markup, 0, "<!")) {
            if (!quotesPair || !startsWith(markup, 0, "<!DOCTYPE") ||
                markup.find('[') != std::string_view::npos) {
                return false;
            }
        } else if (startsWith(markup, 0, "</")) {
            if (depth == 0) {
                return false;
            }
            --depth;
        } else {
            const std::size_t nameEnd = markup.find_first_of(" \t\r\n>", 1);
            if (!quotesPair || markup.substr(0, nameEnd).find('"') != std::string_view::npos) {
                return false;
            }
            if (markup[markup.size() - 2] != '/' && ++depth > deepestNesting) {
                return false;
            }
        }
        at = end + 1;
    }
    return true;
}

// A binary list: a header, objects, a table of their offsets and a trailer that says where the
// table is, how wide offsets and references are, how many objects there are and which is the
// top one. Arrays, sets and dictionaries refer to other objects by number.
class BinaryList {
public:
    explicit BinaryList(std::string_view bytes) : m_bytes(bytes) {}

    bool isWithinLimits() {
        if (!readTrailer()) {
            return false;
        }
        m_state.assign(m_objects, State::unseen);
        m_depth.assign(m_objects, 0);
        m_values.assign(m_objects, 0);
        return walkFrom(m_top);
    }

private:
    enum class State : std::uint8_t { unseen, onPath, done };

    // One object on the path from the top, with how far its references have been walked.
    struct Frame {
        std::uint64_t object = 0;
        std::size_t references = 0;
        std::uint64_t count = 0;
        std::uint64_t next = 0;
        int deepestChild = 0;
        std::uint64_t values = 0;
    };

    static constexpr std::size_t trailerSize = 32;
    static constexpr std::size_t headerSize = 8;

    std::uint64_t number(std::size_t at, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value = (value << 8) | static_cast<unsigned char>(m_bytes[at + i]);
        }
        return value;
    }

    bool readTrailer() {
        if (m_bytes.size() < headerSize + trailerSize) {
            return false;
        }
        const std::size_t trailer = m_bytes.size() - trailerSize;
        m_offsetWidth = static_cast<unsigned char>(m_bytes[trailer + 6]);
        m_referenceWidth = static_cast<unsigned char>(m_bytes[trailer + 7]);
        m_objects = number(trailer + 8, 8);
        m_top = number(trailer + 16, 8);
        m_table = number(trailer + 24, 8);
        return m_offsetWidth >= 1 && m_offsetWidth <= 8 && m_referenceWidth >= 1 &&
               m_referenceWidth <= 8 && m_objects >= 1 && m_top < m_objects &&
               m_table >= headerSize && m_table <= trailer &&
               m_objects <= (trailer - m_table) / m_offsetWidth;
    }

    // Where the object's references start and how many there are; false when they do not lie
    // between the object and the offset table.
    bool referencesOf(std::uint64_t object, std::size_t& start, std::uint64_t& count) const {
        const std::uint64_t offset =
            number(std::size_t(m_table + object * m_offsetWidth), m_offsetWidth);
        if (offset < headerSize || offset >= m_table) {
            return false;
        }
        const unsigned char marker = static_cast<unsigned char>(m_bytes[offset]);
        const unsigned kind = marker >> 4;
        // 0xA array, 0xB ordered set, 0xC set, 0xD dictionary (keys, then values).
        if (kind < 0xA || kind > 0xD) {
            start = std::size_t(offset);
            count = 0;
            return true;
        }
        std::uint64_t entries = marker & 0x0F;
        std::uint64_t at = offset + 1;
        if (entries == 0x0F) {
            if (at >= m_table) {
                return false;
            }
            const unsigned char sizeMarker = static_cast<unsigned char>(m_bytes[at]);
            const std::size_t width = std::size_t(1) << (sizeMarker & 0x0F);
            if ((sizeMarker >> 4) != 0x1 || width > 8 || at + 1 + width > m_table) {
                return false;
            }
            entries = number(std::size_t(at + 1), width);
            at += 1 + width;
        }
        const std::uint64_t room = (m_table - at) / m_referenceWidth;
        if (entries > room || (kind == 0xD && entries > room / 2)) {
            return false;
        }
        start = std::size_t(at);
        count = kind == 0xD ? entries * 2 : entries;
        return true;
    }

    bool push(std::vector<Frame>& path, std::uint64_t object) {
        if (path.size() >= std::size_t(deepestNesting)) {
            return false;
        }
        Frame frame;
        frame.object = object;
        if (!referencesOf(object, frame.references, frame.count)) {
            return false;
        }
        m_state[object] = State::onPath;
        path.push_back(frame);
        return true;
    }

    // Walks the objects reachable from `top` without recursion, remembering each finished
    // object's depth and expanded size so that shared objects are walked once.
    bool walkFrom(std::uint64_t top) {
        std::vector<Frame> path;
        path.reserve(std::size_t(deepestNesting));
        if (!push(path, top)) {
            return false;
        }
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next < frame.count) {
                const std::uint64_t child =
                    number(frame.references + std::size_t(frame.next) * m_referenceWidth,
                           m_referenceWidth);
                ++frame.next;
                if (child >= m_objects || m_state[child] == State::onPath) {
                    return false;
                }
                if (m_state[child] == State::done) {
                    frame.deepestChild = std::max(frame.deepestChild, int(m_depth[child]));
                    frame.values += m_values[child];
                    if (frame.values > mostValues) {
                        return false;
                    }
                } else if (!push(path, child)) {
                    return false;
                }
                continue;
            }
            const std::uint64_t object = frame.object;
            const int depth = frame.deepestChild + 1;
            const std::uint64_t values = frame.values + 1;
            if (values > mostValues) {
                return false;
            }
            m_state[object] = State::done;
            m_depth[object] = static_cast<std::uint8_t>(depth);
            m_values[object] = static_cast<std::uint32_t>(values);
            path.pop_back();
            if (!path.empty()) {
                Frame& parent = path.back();
                parent.deepestChild = std::max(parent.deepestChild, depth);
                parent.values += values;
                if (parent.values > mostValues) {
                    return false;
                }
            }
        }
        return true;
    }

    std::string_view m_bytes;
    std::size_t m_offsetWidth = 0;
    std::size_t m_referenceWidth = 0;
    std::uint64_t m_objects = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_table = 0;
    std::vector<State> m_state;
    std::vector<std::uint8_t> m_depth;
    std::vector<std::uint32_t> m_values;
};

} // namespace

std::optional<std::string> readFile(const char* path) {
    BoundedFile::Contents contents = BoundedFile::read(path, BoundedFile::Kind::infoList);
    if (!contents.isRead()) {
        return std::nullopt;
    }
    return std::move(contents.bytes);
}

bool isWithinLimits(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > largestFile) {
        return false;
    }
    if (startsWith(bytes, 0, "bplist00")) {
        return BinaryList(bytes).isWithinLimits();
    }
    return xmlIsWithinLimits(bytes);
}

} // namespace InfoListBytes
