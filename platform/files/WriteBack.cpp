#include "WriteBack.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace WriteBack {

void start(int fd) noexcept {
    // Offset 0 with length 0 covers the whole file, whatever its size.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void lowerCallingThread() noexcept {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

} // namespace WriteBack
