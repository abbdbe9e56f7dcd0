#pragma once

#include <QString>
#include <catalog/Catalog.h>
#include <cstdint>
#include <optional>

// Guards against a validly signed catalog served again after a newer one (rollback) or kept
// from the program for too long (freeze). The highest "published" the program has accepted
// is kept in one small file in its support folder.
namespace CatalogFreshness {

// The file that holds the highest accepted "published", inside `support`.
QString statePath(const QString& support);

// The highest "published" accepted so far; none when the file is missing or unreadable,
// which leaves the signature alone to decide.
std::optional<std::int64_t> highestAccepted(const QString& support);

// Whether a verified catalog may be used: not expired at `now` (seconds since 1970 UTC), and,
// once a "published" has been accepted, carrying one at least as high. The same catalog
// again passes.
bool isAcceptable(const Catalog& catalog, std::optional<std::int64_t> highest, std::int64_t now);

// Keeps `published` as the highest accepted, replacing the file in one step; false when it
// could not be written.
bool remember(const QString& support, std::int64_t published);

} // namespace CatalogFreshness
