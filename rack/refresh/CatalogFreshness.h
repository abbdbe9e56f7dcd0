#pragma once

#include <QString>
#include <catalog/Catalog.h>
#include <cstdint>
#include <optional>

// Guards against a validly signed catalog served again after a newer one (rollback) or kept
// from the program for too long (freeze). The highest "published" the program has accepted
// is kept in a small file in its support folder, and again in a second file beside it, so
// that one damaged file never lowers it.
namespace CatalogFreshness {

// A "published" further ahead of the computer's clock than this is a wrong clock somewhere,
// not a publication: such a catalog may be used, but its stamp is never kept, or it would
// hold back every honest catalog until that time.
inline constexpr std::int64_t furthestKeptAhead = std::int64_t{24} * 60 * 60;

// What a verified catalog is, judged against the highest accepted and the clock.
enum class Verdict { fresh, expired, rolledBack };

// The file that holds the highest accepted "published", inside `support`, and the one that
// holds the same value again.
QString statePath(const QString& support);
QString lastGoodPath(const QString& support);

// The highest "published" accepted so far, as far as it can be trusted at `now` (seconds since
// 1970 UTC): the higher of the two files, leaving out one that lies further ahead than
// `furthestKeptAhead`. A file that is there but cannot be read (damaged, a link, a pipe, too
// large) is moved aside, kept for a person to look at. None when neither file reads, which
// leaves the signature alone to decide.
std::optional<std::int64_t> highestAccepted(const QString& support, std::int64_t now);

// Whether a verified catalog may be used: not expired at `now`, and, once a "published" has
// been accepted, carrying one at least as high. The same catalog again is fresh.
Verdict judge(const Catalog& catalog, std::optional<std::int64_t> highest, std::int64_t now);

// The offline sentence for a catalog that is not fresh.
QString refusalText(Verdict verdict);

// Whether `published` is to be kept as the new highest: higher than `highest` and not further
// ahead of `now` than `furthestKeptAhead`.
bool isWorthKeeping(std::optional<std::int64_t> published, std::optional<std::int64_t> highest,
                    std::int64_t now);

// Keeps `published` as the highest accepted, replacing both files (never writing through a
// link at their names); false when they could not be written.
bool remember(const QString& support, std::int64_t published);

} // namespace CatalogFreshness
