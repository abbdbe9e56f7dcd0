#pragma once

#include "ArchiveAfterUnpacking.h"
#include "InstallHooks.h"
#include "Places.h"

#include <QString>
#include <catalog/Catalog.h>
#include <optional>

// Installs a pack item from its downloaded archive into the packs folder and records it.
// A copy our records list is replaced; anything else already at the pack's folder is the
// user's and goes to the Trash. Done under the install lock, which the caller holds.
struct PackInstall {
    Places places{};
    InstallHooks hooks{};

    // Answers where in the Trash a folder of the pack's name that no record listed went, if
    // there was one. Throws InstallError or SystemError.
    std::optional<QString> run(const CatalogItem& item, const QString& zip,
                               ArchiveAfterUnpacking archive = ArchiveAfterUnpacking::keep) const;
};
