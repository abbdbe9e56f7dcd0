#pragma once

// macOS: sync_volume_np with SYNC_VOLUME_FULLSYNC | SYNC_VOLUME_WAIT (syncfs(2) here).

// Forcing everything written to one file system to disk in one step, so that a tree of
// thousands of new files costs one flush instead of one per file. Stands for macOS's
// sync_volume_np(path, SYNC_VOLUME_FULLSYNC | SYNC_VOLUME_WAIT); here it is syncfs(2).
namespace VolumeSync {

enum class Outcome {
    flushed,     // everything written to the file system is on disk
    failed,      // the file system reported a write-back error, or `path` could not be opened
    unsupported, // the system has no such call: the caller flushes file by file
};

// Forces every file and folder written on the file system that holds `path` to disk, and
// waits for it. Links at `path` are not followed.
Outcome flush(const char* path);

} // namespace VolumeSync
