#pragma once

#include <QString>

// Moves `item` to `target` with a rename (both on the same file system). Whatever is already
// at `target` is replaced: exchanged in one step where the file system can, otherwise moved
// aside into `scratch` (a folder on the same file system) and moved back if the new item
// cannot be put in its place. The replaced item is removed afterwards. False when `item` could
// not be placed; `target` then holds what it held before.
bool placeItem(const QString& item, const QString& target, const QString& scratch);
