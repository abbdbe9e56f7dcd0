#pragma once

#include <QByteArray>
#include <catalog/Catalog.h>

// Turns the JSON bytes of a catalog into records, dropping malformed entries. Throws
// CatalogReadError when the document as a whole is unusable.
namespace CatalogDocument {

// Deeper documents are refused whole, so that no reader (ours or the rack's) recurses
// without bound on hostile input. Real catalogs nest a handful of levels.
inline constexpr int maximumDepth = 512;

Catalog read(const QByteArray& json);

} // namespace CatalogDocument
