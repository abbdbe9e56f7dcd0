#pragma once

// macOS: NSFileManager trashItemAtURL:resultingItemURL:error: (the freedesktop.org trash here).

#include <QString>
#include <optional>

// The user's Trash: where a file or folder goes instead of being deleted, so nothing in it is
// lost. Here the desktop's Trash (the freedesktop.org trash: the data folder's "Trash", or the
// volume's own ".Trash-<uid>" for an item on another volume, with its ".trashinfo" naming
// where it came from); on macOS -[NSFileManager trashItemAtURL:resultingItemURL:error:].
namespace Trash {

// Moves the item at `path` (a link itself, never what it leads to) to the Trash and returns
// where it is there; none when it could not be moved, and it then stays where it was.
std::optional<QString> move(const QString& path);

} // namespace Trash
