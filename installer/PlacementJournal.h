#pragma once

#include <QString>
#include <optional>

// What a placement is about to do, written durably into its staging folder before anything
// installed is touched, so that a run killed half way can be finished or undone: recovery
// puts the old item back when the target is missing. Paths are relative, so a journal can
// only ever name places beside and inside its own staging folder.
struct PlacementJournal {
    // The target, relative to the folder that holds the staging folder.
    QString target;
    // Where the old item waits while it is out of the target, relative to the staging folder.
    QString old;
    // Where the new item is before it takes the target's place, relative to the staging folder.
    QString fresh;

    bool operator==(const PlacementJournal&) const = default;

    // Writes the journal into `staging`, replacing an earlier one. False when it could not be
    // made durable.
    bool write(const QString& staging) const;
    // The journal in `staging`; none when there is none or it does not read as one, or names
    // a path that could leave its folder.
    static std::optional<PlacementJournal> read(const QString& staging);
    // Removes the journal from `staging` (the placement it describes is over).
    static void remove(const QString& staging);
};
