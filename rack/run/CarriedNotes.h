#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <platform/files/BoundedFile.h>

// The "ALL IN" notes of a run that ends by relaunching the program after its own update: kept
// in a small file in the support folder just before the relaunch, and shown by the copy that
// starts next, which removes the file once it has shown them. Notes kept longer ago than a
// relaunch can take belong to a relaunch that failed and are dropped unseen.
namespace CarriedNotes {

// The file's name in the support folder.
QString fileName();

// A file larger than this was not written by us and is not read.
inline constexpr std::int64_t largestFile =
    std::int64_t(BoundedFile::largest(BoundedFile::Kind::notes));
// How long after it was written the next start may still show it, in seconds.
inline constexpr std::int64_t freshFor = std::int64_t{10} * 60;

// Writes the notes, stamped `now` (seconds since 1970 UTC), in one step into `support`
// (made when missing). False when they could not be kept or are too large to keep.
bool keep(const QString& support, const QStringList& notes, std::int64_t now);

// The notes kept in `support` when they were written within `freshFor` before `now`. Reads
// only a regular file reached without a link, opened without waiting, of at most
// `largestFile` bytes. Absent when there is none, it cannot be read, or it is stale.
std::optional<QStringList> read(const QString& support, std::int64_t now);

// Removes the file, if any.
void drop(const QString& support);

} // namespace CarriedNotes
