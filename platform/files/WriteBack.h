#pragma once

// macOS: nothing only starts write-back (sync_file_range(2) here); PRIO_DARWIN_THREAD.

// Starting a file's write-back to disk without waiting for it, so that a later fsync(2) of the
// same file finds its data already on the way and returns soon. On Linux this is
// sync_file_range(2) with SYNC_FILE_RANGE_WRITE; macOS has no call that only starts write-back
// (its fsync(2) and fcntl F_FULLFSYNC wait), so there this does nothing and the final fsync
// does the whole work. Nothing is made durable here: callers that need durability still sync.
// Free of Qt, so that the stand-in tools compile it in.
namespace WriteBack {

// Asks the kernel to start writing the dirty pages of the open regular file `fd`. Failures are
// ignored: the data is written back later all the same.
void start(int fd) noexcept;

// Lowers the calling thread to the lowest scheduling priority, so that starting write-back
// (whose cost is mostly the file system allocating blocks) only takes time no other thread of
// the process wants. On Linux a thread's nice value is set with setpriority(2) on its thread id;
// on macOS this is setpriority(PRIO_DARWIN_THREAD, 0, PRIO_DARWIN_BG). Failures are ignored.
void lowerCallingThread() noexcept;

} // namespace WriteBack
