#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The AppleDouble files ("._name", alone or under "__MACOSX") in which macOS archivers keep a
// file's extended attributes, its Finder information and its resource fork.
namespace AppleDouble {

// One extended attribute by its macOS name ("com.apple.FinderInfo").
struct Attribute {
    std::string name;
    std::string value;

    bool operator==(const Attribute&) const = default;
};

// The largest AppleDouble file read; a bigger one (a large resource fork) is dropped whole.
inline constexpr std::size_t largestFile = 1 << 20;

// The attributes an AppleDouble file carries: Finder information unless it is all zero, the
// resource fork unless it is empty, and every attribute of the "ATTR" block. None when the
// bytes are not an AppleDouble file, or any part of it lies outside it or has a name that is
// not UTF-8.
std::optional<std::vector<Attribute>> attributes(std::string_view bytes);

// The path whose attributes the AppleDouble file `name` carries: "dir/x" for "dir/._x" and
// for "__MACOSX/dir/._x". None for any other name.
std::optional<std::string> ownerOf(std::string_view name);

// Whether `name` is, or lies in, macOS metadata that never lands on disk: any component that
// is "__MACOSX" or starts with "._".
bool isMetadata(std::string_view name);

} // namespace AppleDouble
