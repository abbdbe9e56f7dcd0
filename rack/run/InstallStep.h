#pragma once

#include <QString>
#include <catalog/Catalog.h>
#include <installer/Installer.h>
#include <optional>
#include <rack/RackFailure.h>
#include <rack/download/DownloadedFile.h>

// The part of installing one item that runs away from the main thread: the digest check,
// then the installer. It never touches the rack and never throws.
namespace InstallStep {

// How installing one item ended: the sentence the user is told when it failed, and what the
// finish must say even so (where a folder that was in the way went).
struct Outcome {
    std::optional<RackFailure> failure;
    std::optional<QString> note;

    bool operator==(const Outcome&) const = default;
};

// Installs `item` from the downloaded `archive`. The archive is judged by the digest taken
// while it arrived, before anything of it is unpacked; the file is not read for it again.
// The file is removed as soon as it is unpacked (it is never kept).
Outcome run(const Installer& installer, const CatalogItem& item, const DownloadedFile& archive,
            const std::optional<QString>& destination);

// What the finish says about a folder of the pack's name that was not ours: it went to the
// Trash, at `inTrash`.
QString movedToTrash(const QString& folderName, const QString& inTrash);

// The sentence for a download that failed for any reason but a stop or too many bytes.
QString downloadFailed(const QString& name);

// The sentence for an archive that is not the one the catalog announced.
QString damaged(const QString& name);

} // namespace InstallStep
