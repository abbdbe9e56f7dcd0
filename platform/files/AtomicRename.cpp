/*
 * Thin wrappers over renameat2, whose result and errno reach the caller unchanged.
 */
#include "AtomicRename.h"

#include <cstdio>
#include <fcntl.h>

namespace AtomicRename {

// AT_FDCWD matters only for relative names; an absolute path ignores it.
int exclusive(const char* from, const char* to) noexcept {
    return exclusiveAt(AT_FDCWD, from, AT_FDCWD, to);
}

int exclusiveAt(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

int swap(const char* from, const char* to) noexcept {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

} // namespace AtomicRename
