#pragma once

#include <QString>

// Removes the file, link or folder at `path` with everything inside it, never following a
// symbolic link: every folder is opened without following links and its entries are removed
// through that open folder. Folders are made writable first (on the opened folder itself), so
// read-only folders that came out of an archive go too. True when nothing is left at `path`.
bool removeTree(const QString& path);

class FolderHandle;

// The same for the entry `name` of the open folder `parent`, so that the path leading there
// is never looked up again.
bool removeTreeIn(const FolderHandle& parent, const QString& name);
