#pragma once

// macOS: pipe(2), then fcntl(F_SETFD, FD_CLOEXEC) on both ends, since it has no pipe2 (pipe2
// with O_CLOEXEC here); there POSIX_SPAWN_CLOEXEC_DEFAULT keeps other children from the ends.
//
// A pipe whose ends are closed in every program this process starts, so a child started by
// another thread meanwhile never holds the write end open and delays the end of the output.
namespace CloseOnExecPipe {

// Fills `ends` with the read end and the write end; 0, or -1 with errno set as pipe(2) sets it.
int open(int (&ends)[2]) noexcept;

} // namespace CloseOnExecPipe
