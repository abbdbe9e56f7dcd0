/*
 * Installs one downloaded item and turns a failure into an outcome instead of an exception. The
 * digests are compared first, then a pack or an app goes to its own installer call, and failures
 * of either step meet in the same handlers.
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

QString movedToTrash(const QString& folderName, const QString& inTrash) {
    return QStringLiteral("A folder called ") + folderName +
           QStringLiteral(" that Ostrel didn't install was in your packs folder, so it was moved "
                          "to the Trash: ") +
           inTrash;
}

Outcome run(const Installer& installer, const CatalogItem& item, const DownloadedFile& archive,
            const std::optional<QString>& destination) {
    const QString& zip = archive.path;
    try {
        // Both digests are lowered, so hex letters in another case still match. A mismatch is
        // thrown to the handler below and ends as an install failure, not a download one.
        if (archive.sha256.toLower() != item.file.sha256.toLower()) {
            throw InstallError::damaged(item.name);
        }
        if (item.kind == CatalogItem::Kind::pack) {
            if (const std::optional<QString> inTrash =
                    installer.installPack(item, zip, Installer::Archive::removeOnceUnpacked)) {
                // A folder moved to the Trash is still a success: only the note is set.
                return {std::nullopt, movedToTrash(item.folder.value_or(item.name), *inTrash)};
            }
        } else {
            installer.installApp(item, zip, destination, Installer::Archive::removeOnceUnpacked);
        }
        return {};
    } catch (const InstallError& error) {
        return {RackFailure{RackFailure::Kind::install, error.errorDescription()}, std::nullopt};
    } catch (const std::exception&) {
        // An unreadable file or any other failure is worded like a failed download.
        return {RackFailure{RackFailure::Kind::download, downloadFailed(item.name)}, std::nullopt};
    }
}

} // namespace InstallStep
