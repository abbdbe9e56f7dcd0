#pragma once

#include <QString>
#include <optional>
#include <platform/BoundedFile.h>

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
    // The same for the staging folder open as `staging`, for a reader that walks folders by
    // descriptor. Only a regular file reached without a link, of a journal's size, is read.
    static std::optional<PlacementJournal> readAt(int staging);
    // Removes the journal from `staging` (the placement it describes is over).
    static void remove(const QString& staging);

private:
    static std::optional<PlacementJournal> fromFile(const BoundedFile::Contents& file);
};
