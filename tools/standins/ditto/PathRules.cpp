/*
 * Judges names purely as text, without looking at the disk. Every check rests on the same split
 * into components, so they agree on what "a//./b" means.
 */
#include "PathRules.h"

#include <cstddef>
#include <vector>

namespace PathRules {

// The views point into `path`, which must outlive them.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // For "a/" a last round starts at the very end and yields an empty part, which is dropped.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

bool namesFolderItself(std::string_view name) {
    return !name.empty() && name.front() != '/' && components(name).empty();
}

bool isInsideName(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    const auto parts = components(name);
    if (parts.empty()) {
        return false;
    }
    for (const auto part : parts) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

bool isInsideLink(std::string_view linkName, std::string_view target) {
    if (!isInsideName(linkName) || target.empty() || target.front() == '/') {
        return false;
    }
    const std::size_t folderDepth = components(linkName).size() - 1;
    std::size_t climbs = 0;
    bool named = false;
    for (const auto part : components(target)) {
        if (part != "..") {
            // For a link "a/b/l" the depth is 2: "../../x" passes, while "../../../x" climbs too
            // far and "x/../y" climbs after a name.
            named = true;
        } else if (named || ++climbs > folderDepth) {
            return false;
        }
    }
    return true;
}

} // namespace PathRules
