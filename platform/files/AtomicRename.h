#pragma once

// macOS: renamex_np / renameatx_np with RENAME_EXCL and RENAME_SWAP (renameat2 here).
//
// Renames that say what may be at the new name, settled by the kernel in one step so that
// nothing slips in between a look and the rename. Each returns what the system call returns:
// 0, or -1 with errno set (EEXIST when `exclusive` finds something there; EINVAL, ENOSYS or
// ENOTSUP when the file system or kernel cannot do it, which callers may answer with a plain
// rename).
namespace AtomicRename {

// Renames `from` to `to` only when nothing is at `to`, not even a dangling link.
int exclusive(const char* from, const char* to) noexcept;

// The same, with each name taken in an open folder (AT_FDCWD for the working folder).
int exclusiveAt(int fromFolder, const char* from, int toFolder, const char* to) noexcept;

// Exchanges what `from` and `to` name; both must exist.
int swap(const char* from, const char* to) noexcept;

} // namespace AtomicRename
