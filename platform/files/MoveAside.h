#pragma once

// macOS: renamex_np with RENAME_EXCL (through AtomicRename).

#include <QString>

// Moves a file that cannot be read out of the way, as "<path>.unreadable-<UTC time>", so that
// what is written next replaces nothing a person or a later version may still want to read.
// Never replaces anything at the new name (renameatx_np with RENAME_EXCL on macOS; renameat2
// with RENAME_NOREPLACE here). False when the file stays where it was.
bool moveAside(const QString& path);
