#pragma once

#include <QString>

// Removes the file, link or folder at `path` with everything inside it, never following a
// symbolic link. Folders are made writable first, so read-only folders that came out of an
// archive go too. True when nothing is left at `path`.
bool removeTree(const QString& path);
