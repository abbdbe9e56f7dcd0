#pragma once

// macOS: the same POSIX calls, open(2) with O_NOFOLLOW | O_NONBLOCK and fstat(2).

#include <cstddef>
#include <string>

// Reading a whole small file that someone else may have planted: only a regular file, never
// reached through a link at its own name, opened without waiting for a writer (a pipe or a
// device there answers at once instead of holding the reader), and refused past the size its
// kind can honestly have before a byte is read. The calls are POSIX ones that macOS has as
// they are (open(2) with O_NOFOLLOW and O_NONBLOCK, fstat(2)). Free of Qt, so that the
// stand-in tools compile it in.
namespace BoundedFile {

// What is read, each with the largest size an honest file of its kind has.
enum class Kind {
    codeSignature,    // a bundle's detached CMS signature with its certificate chain
    codeManifest,     // a bundle's signed file list: a digest line per file
    infoList,         // a bundle's information list
    records,          // the install records
    state,            // the highest accepted "published"
    journal,          // a placement journal
    notes,            // a run's notes kept across the program's relaunch
    catalog,          // "catalog.json", as large as the program fetches
    catalogSignature, // "catalog.sig"
    key,              // a PEM key or certificate
    description,      // a maker's release description
    registry,         // a stand-in tool's data file
};

// The most bytes a file of `kind` may hold.
constexpr std::size_t largest(Kind kind) {
    constexpr std::size_t kib = 1024;
    constexpr std::size_t mib = 1024 * kib;
    switch (kind) {
    case Kind::codeSignature:
        return 1 * mib;
    case Kind::codeManifest:
        // About 150 bytes a file: room for some two hundred thousand files.
        return 32 * mib;
    case Kind::infoList:
        return 1 * mib;
    case Kind::records:
        return 4 * mib;
    case Kind::state:
        return 4 * kib;
    case Kind::journal:
        return 64 * kib;
    case Kind::notes:
        return 256 * kib;
    case Kind::catalog:
        return 16 * mib;
    case Kind::catalogSignature:
        return 4 * kib;
    case Kind::key:
        return 64 * kib;
    case Kind::description:
    case Kind::registry:
        return 16 * mib;
    }
    return 0;
}

// Why a file was not read.
enum class Refusal {
    none,
    missing,    // nothing at that name
    notAFile,   // a link, folder, pipe, socket or device
    tooLarge,   // more bytes than its kind allows
    unreadable, // no permission, or reading failed
};

// The bytes of one file, or why there are none.
struct Contents {
    std::string bytes;
    Refusal refusal = Refusal::none;

    bool isRead() const { return refusal == Refusal::none; }
    bool operator==(const Contents&) const = default;
};

// The file at `path`, read whole when it is a regular file of at most `largest(kind)` bytes.
Contents read(const char* path, Kind kind);
// The same for the entry `name` of the open folder `folder`, so that a caller that walks
// folders by descriptor never goes back to a path a link could redirect.
Contents readAt(int folder, const char* name, Kind kind);
// The same with an explicit bound.
Contents readAt(int folder, const char* name, std::size_t largestSize);

// A descriptor for reading the regular file at `path` (opened without following a link at its
// name and without waiting), or -1 with `refusal` saying why. For files streamed rather than
// read whole, such as archives; the caller closes it.
int openRegular(const char* path, Refusal& refusal);

} // namespace BoundedFile
