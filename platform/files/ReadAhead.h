#pragma once

// macOS: fcntl(fd, F_RDAHEAD, 1) (posix_fadvise with POSIX_FADV_SEQUENTIAL here).
//
// Tells the system that an open file will be read once from start to end, so it reads further
// ahead. Only a hint: a failure is ignored, and the reads work the same without it.
namespace ReadAhead {

void sequential(int fd) noexcept;

} // namespace ReadAhead
