/*
 * Hints sequential reading for the whole file: length 0 means through to its end.
 */
#include "ReadAhead.h"

#include <fcntl.h>

namespace ReadAhead {

void sequential(int fd) noexcept {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

} // namespace ReadAhead
