#pragma once

#include <QString>
#include <catalog/Catalog.h>
#include <installer/Installer.h>
#include <optional>

// The part of installing one item that runs away from the main thread: the digest check,
// then the installer. It never touches the rack and never throws.
namespace InstallStep {

// Installs `item` from the downloaded `zip`. Returns none on success, else the sentence the
// user is told.
std::optional<QString> run(const Installer& installer, const CatalogItem& item, const QString& zip,
                           const std::optional<QString>& destination);

// The sentence for a download that failed for any reason but a stop or too many bytes.
QString downloadFailed(const QString& name);

// The sentence for an archive that is not the one the catalog announced.
QString damaged(const QString& name);

} // namespace InstallStep
