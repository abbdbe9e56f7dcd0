#pragma once

#include "ArchiveAfterUnpacking.h"
#include "InstallHooks.h"
#include "Places.h"
#include "PluginWait.h"

#include <QString>
#include <catalog/Catalog.h>
#include <installer/proofs/CodeCheck.h>
#include <optional>

// Installs an app item from its downloaded archive: every bundle is proven before any
// installed one is touched, only what is ours is replaced, superseded bundles go, and the
// plugins are registered and waited for. Done under the install lock, which the caller holds.
struct AppInstall {
    Places places{};
    CodeCheck codeCheck{};
    InstallHooks hooks{};
    PluginWait pluginWait{};

    // Installs into the applications folder, or into `destination` for the one bundle of an
    // item that has its own place. Throws InstallError or SystemError.
    void run(const CatalogItem& item, const QString& zip,
             const std::optional<QString>& destination = std::nullopt,
             ArchiveAfterUnpacking archive = ArchiveAfterUnpacking::keep) const;
};
