/*
 * Checks a downloaded archive against the catalog's digest before the installer gets it, and turns
 * any exception on the way into a sentence for the user.
 */
#include "InstallStep.h"

#include <installer/InstallError.h>

namespace InstallStep {

QString downloadFailed(const QString& name) {
    return name + QStringLiteral(" couldn't be downloaded. Check your internet and try again.");
}

QString damaged(const QString& name) {
    return InstallError::damaged(name).errorDescription();
}

std::optional<QString> run(const Installer& installer, const CatalogItem& item, const QString& zip,
                           const std::optional<QString>& destination) {
    try {
        // Both digests are lower-cased, so "AB12" matches "ab12".
        if (Installer::sha256(zip).toLower() != item.file.sha256.toLower()) {
            // Caught by the InstallError handler below, which returns the same sentence as
            // damaged().
            throw InstallError::damaged(item.name);
        }
        if (item.kind == CatalogItem::Kind::pack) {
            installer.installPack(item, zip);
        } else {
            // Only this branch uses destination; for a pack it is ignored.
            installer.installApp(item, zip, destination);
        }
        return std::nullopt;
    } catch (const InstallError& error) {
        return error.errorDescription();
    } catch (...) {
        // An unreadable file or any other failure is worded like a failed download.
        return downloadFailed(item.name);
    }
}

} // namespace InstallStep
