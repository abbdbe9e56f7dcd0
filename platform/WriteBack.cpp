#include "WriteBack.h"

#include <fcntl.h>

namespace WriteBack {

void start(int fd) noexcept {
    // Offset 0 with length 0 covers the whole file, whatever its size.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace WriteBack
