#pragma once

#include <functional>

// The points of an installation where a crash matters: what an interrupted run leaves there is
// what recovery has to finish or undo.
enum class InstallPoint {
    // The archive is unpacked into the staging folder; nothing installed is touched yet.
    unpacked,
    // The unpacked item is on disk whole; it has not taken the target's place yet.
    durable,
    // The new item has taken the target's place; the old one still waits in the staging folder.
    swapped,
    // On the two-rename path: the old item has left the target, the new one is not there yet.
    betweenRenames,
    // The new records are written beside the records file, not yet in its place.
    writingRecords,
};

// Ways into an installation for tests. The program leaves both at their defaults.
struct InstallHooks {
    // Called when an installation reaches a point (on the installing thread).
    std::function<void(InstallPoint)> reached{};
    // False to replace an item in two renames, as on file systems that cannot exchange two
    // entries in one step.
    bool exchange = true;

    void reach(InstallPoint point) const {
        if (reached) {
            reached(point);
        }
    }
};
