#include "BoundedFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {

namespace {

constexpr std::size_t kib = 1024;

Refusal refusalOfOpen(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Refusal::missing;
    // A link at the name itself (O_NOFOLLOW), or something that is no file to read.
    case ELOOP:
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case EMLINK:
        return Refusal::notAFile;
    default:
        return Refusal::unreadable;
    }
}

// Opens without following a link at the last name and without waiting on a pipe's writer,
// then keeps the descriptor only for a regular file.
int openChecked(int folder, const char* name, Refusal& refusal, struct stat& info) {
    const int fd =
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refusal = refusalOfOpen(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        refusal = Refusal::unreadable;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        refusal = Refusal::notAFile;
        ::close(fd);
        return -1;
    }
    refusal = Refusal::none;
    return fd;
}

// Reads exactly the file's size and one byte more: a file that grows while it is read is
// judged by what it holds, never by a size it claimed before.
Contents readOpen(int fd, std::size_t size, std::size_t largestSize) {
    Contents contents;
    std::string bytes(size + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        const ssize_t count = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            contents.refusal = Refusal::unreadable;
            return contents;
        }
        got += std::size_t(count);
        if (count == 0) {
            break;
        }
        if (got == bytes.size()) {
            if (got > largestSize) {
                contents.refusal = Refusal::tooLarge;
                return contents;
            }
            bytes.resize(bytes.size() + 64 * kib);
        }
    }
    bytes.resize(got);
    contents.bytes = std::move(bytes);
    return contents;
}

} // namespace

Contents read(const char* path, Kind kind) {
    return readAt(AT_FDCWD, path, largest(kind));
}

Contents readAt(int folder, const char* name, Kind kind) {
    return readAt(folder, name, largest(kind));
}

Contents readAt(int folder, const char* name, std::size_t largestSize) {
    Contents contents;
    struct stat info {};
    const int fd = openChecked(folder, name, contents.refusal, info);
    if (fd < 0) {
        return contents;
    }
    if (info.st_size < 0 || std::uint64_t(info.st_size) > largestSize) {
        ::close(fd);
        contents.refusal = Refusal::tooLarge;
        return contents;
    }
    contents = readOpen(fd, std::size_t(info.st_size), largestSize);
    ::close(fd);
    return contents;
}

int openRegular(const char* path, Refusal& refusal) {
    struct stat info {};
    return openChecked(AT_FDCWD, path, refusal, info);
}

} // namespace BoundedFile
