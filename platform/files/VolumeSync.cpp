#include "VolumeSync.h"

#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace VolumeSync {

Outcome flush(const char* path) {
    // O_PATH is not enough: syncfs needs a descriptor opened for reading. A folder or a file
    // both do; O_NONBLOCK keeps a fifo planted there from blocking the open.
    const UniqueFd fd(::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return Outcome::failed;
    }
    if (::syncfs(fd.get()) == 0) {
        return Outcome::flushed;
    }
    return errno == ENOSYS ? Outcome::unsupported : Outcome::failed;
}

} // namespace VolumeSync
