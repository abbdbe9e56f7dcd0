#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What an archive's entries leave behind at each name when they are written one after another
// in the archive's order, worked out before anything is written, so that the entries can then
// be written in any order (files on several threads at once) with the same result:
// - an entry of a name already taken replaces what is there (the last one wins), except that a
//   folder that already has contents is never replaced by a file or a link;
// - a file in the way of a later entry's folder is replaced by that folder;
// - nothing is ever written through a symbolic link of the archive, whichever of the two comes
//   first: that entry is refused.
class LandingTree {
public:
    enum class Kind { folder, file, link };

    // Adds entry `index` (of kind `kind`) named `name`, a name already checked to stay inside.
    // Throws ToolFailure when writing it after the entries added before would be refused.
    void add(std::size_t index, std::string_view name, Kind kind);

    // The indices of the entries of `kind` that land, in the archive's order. Folders made only
    // because something lies inside them are not entries and are not listed.
    std::vector<std::size_t> landing(Kind kind) const;

    // The folders made only because something lands inside them, parents before children.
    std::vector<std::string> implicitFolders() const;

private:
    struct Node {
        enum class Holds { implicitFolder, folder, file, link };
        Holds holds = Holds::implicitFolder;
        std::size_t index = 0;
        std::size_t children = 0;
    };

    std::unordered_map<std::string, Node> m_nodes;
};
