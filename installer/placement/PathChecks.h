#pragma once

#include <QString>

// Small questions about paths that the installing operations ask before they change anything.

// Whether something (a file, a folder, or a symbolic link, even a dangling one) is at `path`.
bool existsAt(const QString& path);

// Whether this process may write `path` (the system's own access test, which also answers
// no for a file system mounted read-only or an item marked immutable).
bool isWritable(const QString& path);

// Whether `relative` names a real folder below `folder`, reached without passing through any
// symbolic link: an unpacked bundle must be exactly what was checked, not a link to
// something elsewhere.
bool isRealFolderBelow(const QString& folder, const QString& relative);

// Whether anything at any depth below `folder` is a symbolic link. Names are taken as the bytes
// the file system holds (a name that is not UTF-8 cannot hide a link) and links are never
// followed. A folder below that cannot be listed counts as holding one: what it holds is
// unknown. A `folder` that cannot be opened at all holds nothing.
bool holdsSymbolicLink(const QString& folder);
