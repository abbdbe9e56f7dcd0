#pragma once

#include <QString>
#include <optional>

class FolderHandle;

// What a placement is about to do, written durably into its staging folder before anything
// installed is touched, so that a run killed half way can be finished or undone: recovery
// puts the old item back when the target is missing. Paths are relative, so a journal can
// only ever name places beside and inside its own staging folder.
//
// Every journal is tied to the one staging folder it was written into (that folder's identity,
// which nothing made before the folder can know), so a journal planted by someone else, or
// copied from another folder, is never taken for one of ours. A staging folder gets an idle
// journal (no placement under way) as soon as it is made, and again when a placement is over.
struct PlacementJournal {
    // The target, relative to the folder that holds the staging folder; empty when idle.
    QString target;
    // Where the old item waits while it is out of the target, relative to the staging folder.
    QString old;
    // Where the new item is before it takes the target's place, relative to the staging folder.
    QString fresh;

    bool operator==(const PlacementJournal&) const = default;

    bool placing() const { return !target.isEmpty(); }

    // Writes the journal into `staging`, tied to that folder, replacing an earlier one. False
    // when it could not be made durable.
    bool write(const QString& staging) const;
    // The journal in the open `staging` folder; none when there is none, it does not read as
    // one, names a path that could leave its folder, or was not written for this very folder.
    static std::optional<PlacementJournal> read(const FolderHandle& staging);
    // Marks the placement in `staging` as over: the journal goes back to idle.
    static void remove(const QString& staging);
};
