#pragma once

#include <QString>
#include <installer/InstallHooks.h>

// Moves `item` to `target` with a rename (both on the same file system). Whatever is already
// at `target` is replaced: exchanged in one step where the file system can, otherwise moved
// aside into `scratch` and the new item renamed in. `scratch` is the staging folder that
// holds `item`, and `target` lies below the folder that holds `scratch`.
//
// Before an existing item is touched, a journal in `scratch` says where the old item will wait
// (see PlacementJournal), and everything unpacked is on disk: at every instant the target holds
// the old or the new item whole, or the journal says how to put the old one back. The replaced
// item is removed afterwards. False when `item` could not be placed, or the disk may not hold
// it whole (a write-back error); `target` then holds what it held before.
bool placeItem(const QString& item, const QString& target, const QString& scratch,
               const InstallHooks& hooks = {});
