/*
 * Replays an archive's entries by name alone to learn what stands at each path once they have all
 * been written. Each add walks the path from the top, keeps one node per prefix of it, and applies
 * the replacement and refusal rules at the nodes it meets. The two listing methods then read off
 * the result, so they are meaningful once the adding is over, including when it ended in a
 * refusal.
 */
#include "LandingTree.h"

#include "PathRules.h"
#include "ToolFailure.h"

#include <algorithm>

// Adding "a/b" makes "a" an implicit folder with one child, then "a/b" itself. A refusal leaves
// the tree as it was: it arises at a node that already existed, so no prefix before it was new or
// had to be reset.
void LandingTree::add(std::size_t index, std::string_view name, Kind kind) {
    const std::vector<std::string_view> parts = PathRules::components(name);
    std::string path;
    // Rehashing an unordered_map leaves its elements in place, so this pointer stays good while
    // later prefixes are inserted.
    Node* parent = nullptr;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            path += '/';
        }
        path += parts[i];
        const bool last = i + 1 == parts.size();
        auto [at, fresh] = m_nodes.try_emplace(path);
        Node& node = at->second;
        if (fresh) {
            // Only a new node counts, so naming "a/b" twice still leaves "a" with one child.
            if (parent) {
                ++parent->children;
            }
        } else if (!last) {
            switch (node.holds) {
            case Node::Holds::link:
                throw ToolFailure("refused an entry written through a symbolic link: " +
                                  std::string(name));
            case Node::Holds::file:
                // The writer removes a file that stands where a folder must be made.
                node = Node{};
                break;
            case Node::Holds::implicitFolder:
            case Node::Holds::folder:
                break;
            }
        } else if (node.holds == Node::Holds::implicitFolder || node.holds == Node::Holds::folder) {
            if (kind != Kind::folder && node.children > 0) {
                throw ToolFailure("refused an entry that would replace a folder with contents: " +
                                  std::string(name));
            }
        }
        if (last) {
            node.holds = kind == Kind::folder ? Node::Holds::folder
                         : kind == Kind::file ? Node::Holds::file
                                              : Node::Holds::link;
            node.index = index;
        }
        parent = &node;
    }
}

std::vector<std::size_t> LandingTree::landing(Kind kind) const {
    const Node::Holds wanted = kind == Kind::folder ? Node::Holds::folder
                               : kind == Kind::file ? Node::Holds::file
                                                    : Node::Holds::link;
    std::vector<std::size_t> indices;
    for (const auto& [path, node] : m_nodes) {
        if (node.holds == wanted) {
            indices.push_back(node.index);
        }
    }
    // The map has no order of its own; the indices restore the archive's.
    std::sort(indices.begin(), indices.end());
    return indices;
}

std::vector<std::string> LandingTree::implicitFolders() const {
    std::vector<std::string> paths;
    for (const auto& [path, node] : m_nodes) {
        if (node.holds == Node::Holds::implicitFolder) {
            paths.push_back(path);
        }
    }
    // A name sorts after every name that is a prefix of it.
    std::sort(paths.begin(), paths.end());
    return paths;
}
