#pragma once

#include <catalog/Catalog.h>

// The program's own catalog entry updates the program in place. Any other product or
// expansion that claims to be the program would be installed over it.
namespace OwnEntry {

// Whether `item` claims to be the program of the own entry `own`: it has the same `id`, or
// one of its bundles carries the identifier of one of the own entry's bundles.
bool isClaimedBy(const CatalogItem& item, const CatalogItem& own);

} // namespace OwnEntry
