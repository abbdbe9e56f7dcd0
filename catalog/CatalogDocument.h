#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <catalog/Catalog.h>

// Turns the JSON bytes of a catalog into records, dropping malformed entries. Throws
// CatalogReadError when the document as a whole is unusable.
namespace CatalogDocument {

// Deeper documents are refused whole, so that no reader (ours or the rack's) recurses
// without bound on hostile input. Real catalogs nest a handful of levels.
inline constexpr int maximumDepth = 512;

Catalog read(const QByteArray& json);

// One entry `read` leaves out, and why, for the maker's tools to tell.
struct Dropped {
    // The entry: "product \"synth\"", "product \"synth\", expansion 2", "announcement 1",
    // "the program's own entry (\"ostrel\")", "the top level" (for "published", "expires").
    QString where;
    // What is wrong with it: "\"build\" is not a number (a number in quotes is text)".
    QString why;

    bool operator==(const Dropped&) const = default;
};

// Reads as `read` does, and appends every entry it leaves out to `dropped`, in the order it
// reads them (an item's expansions before the item itself).
Catalog read(const QByteArray& json, QList<Dropped>& dropped);

} // namespace CatalogDocument
