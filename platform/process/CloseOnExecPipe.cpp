/*
 * Creates a pipe with close-on-exec set atomically, leaving no gap for a concurrent fork.
 */
#include "CloseOnExecPipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace CloseOnExecPipe {

int open(int (&ends)[2]) noexcept {
    return ::pipe2(ends, O_CLOEXEC);
}

} // namespace CloseOnExecPipe
