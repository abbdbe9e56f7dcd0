#pragma once

#include <string_view>
#include <vector>

// Lexical rules that keep an archive's entries inside the folder it is unpacked into.
namespace PathRules {

// The components of a slash-separated name, without empty and "." components: "a//./b/" is
// "a", "b", as the writer resolves it.
std::vector<std::string_view> components(std::string_view name);

// Whether a name such as "." or "./" means the folder itself.
bool namesFolderItself(std::string_view name);

// A name stays inside when it is not empty, not absolute and has no ".." component.
bool isInsideName(std::string_view name);

// Whether a symbolic link named `linkName` (already inside) with `target` resolves inside the
// folder. The target must be relative, and it may climb with ".." only at its start and no
// higher than the link's own folder: a ".." after a named component could climb out of
// whatever that component turns out to be, another link included, so it is refused.
bool isInsideLink(std::string_view linkName, std::string_view target);

} // namespace PathRules
