#pragma once

#include <cstddef>
#include <optional>
#include <platform/files/BoundedFile.h>
#include <string>
#include <string_view>

// The bytes of an information list, read and checked so that no list can hang or crash its
// reader: only a regular file is read, never through a link at its own name and never waiting
// on a pipe or a device; a list larger or nested deeper than any real one is refused before a
// parser sees it. Free of Qt, so the stand-in tools that start once per question share it.
namespace InfoListBytes {

// Real lists are a few kilobytes; the largest seen hold some hundred document types.
inline constexpr std::size_t largestFile = BoundedFile::largest(BoundedFile::Kind::infoList);
// Real lists nest a handful of levels (dictionary, array, dictionary, text).
inline constexpr int deepestNesting = 64;
// The values a binary list spells out once every shared reference is copied: a small list of
// arrays that reference the next one twice would otherwise expand into billions.
inline constexpr std::size_t mostValues = 100000;

// The file's bytes when it is a regular file (not a link) of at most `largestFile` bytes.
std::optional<std::string> readFile(const char* path);

// Whether a parser may be given `bytes`: a binary list whose references are in range, form no
// loop, nest no deeper than `deepestNesting` and expand to at most `mostValues` values; or an
// XML list whose elements nest no deeper than `deepestNesting`. Anything else is refused.
bool isWithinLimits(std::string_view bytes);

} // namespace InfoListBytes
