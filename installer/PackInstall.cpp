#include "PackInstall.h"

#include "InstallError.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <installer/placement/PathChecks.h>
#include <installer/placement/PlaceItem.h>
#include <installer/placement/SafePath.h>
#include <installer/placement/StagingFolder.h>
#include <installer/placement/ZipArchive.h>
#include <installer/records/RecordsFile.h>
#include <platform/desktop/Trash.h>
#include <sys/stat.h>

namespace {

// Archivers add these beside the content; they are not part of the pack.
bool isIgnoredTopEntry(const QString& name) {
    return name == QLatin1String("__MACOSX") || name.startsWith(QLatin1Char('.'));
}

// The names in `folder`, hidden ones included. Throws SystemError when it cannot be listed.
QStringList entriesOf(const QString& folder) {
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing) {
        throw SystemError(folder + QStringLiteral(": ") +
                          QString::fromLocal8Bit(std::strerror(errno)));
    }
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) {
            names.append(name);
        }
    }
    const int error = errno;
    ::closedir(listing);
    if (error != 0) {
        throw SystemError(folder + QStringLiteral(": ") +
                          QString::fromLocal8Bit(std::strerror(error)));
    }
    return names;
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The one folder a pack archive must hold, or wrongContents.
QString onlyTopFolder(const QString& staging, const QString& packName) {
    QStringList names = entriesOf(staging);
    names.removeIf(isIgnoredTopEntry);
    if (names.size() != 1) {
        throw InstallError::wrongContents(packName);
    }
    QString top = staging + QLatin1Char('/') + names.first();
    if (!isFolder(top)) {
        throw InstallError::wrongContents(packName);
    }
    return top;
}

} // namespace

std::optional<QString> PackInstall::run(const CatalogItem& item, const QString& zip,
                                        ArchiveAfterUnpacking archive) const {
    // The catalog names the pack's folder; it must name one entry inside the packs folder,
    // so that no catalog can point the installer anywhere else.
    const QString folderName = item.folder.value_or(item.name);
    if (!isSafeFolderName(folderName)) {
        throw InstallError::wrongContents(item.name);
    }
    if (!QDir().mkpath(places.packs)) {
        throw InstallError::cantWrite(places.packs);
    }
    const StagingFolder staging(StagingFolder::make(places.packs, places.support));
    ZipArchive::unpack(zip, staging.path());
    if (archive == ArchiveAfterUnpacking::removeOnceUnpacked) {
        QFile::remove(zip);
    }
    hooks.reach(InstallPoint::unpacked);
    const QString top = onlyTopFolder(staging.path(), item.name);
    if (holdsSymbolicLink(top)) {
        throw InstallError::wrongContents(item.name);
    }
    // Installed packs and their records are untouched up to here.
    const RecordsFile records{.support = places.support, .hooks = hooks};
    InstallRecords all = records.readToChange();
    // Only a copy our records list is replaced. Anything else of that name is the user's own:
    // it goes to the Trash whole, never deleted, before the new folder takes its place.
    const QString target = places.packs + QLatin1Char('/') + folderName;
    std::optional<QString> trashed;
    if (existsAt(target) && !all.contains(item.id)) {
        trashed = Trash::move(target);
        if (!trashed) {
            throw InstallError::cantWrite(places.packs);
        }
    }
    if (!placeItem(top, target, staging.path(), hooks)) {
        throw InstallError::cantWrite(places.packs);
    }
    all.insert(item.id, InstallRecord{item.version, item.build});
    // A failure here leaves the new folder in place with the old record.
    records.save(all);
    return trashed;
}
