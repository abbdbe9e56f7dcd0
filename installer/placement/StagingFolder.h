#pragma once

#include <QString>

// Owns a staging folder made by `make` and removes it, with everything
// left inside, when the operation that made it ends: on success, on an error thrown through
// it, on every early return. A failure to remove it is ignored.
//
// While it lives it holds a lock on the folder, which tells recovery (Recovery.h) that a live
// run is using it; a folder whose lock is free was left by a run that died.
//
//     const StagingFolder staging(StagingFolder::make(places.packs, places.support));
//     ZipArchive::unpack(zip, staging.path());
//     ... move finished items out with placeItem(...) ...
class StagingFolder {
public:
    // Makes a new staging folder for items bound for `near`, and answers its path. Throws
    // InstallError::cantWrite with `near` when it cannot be made, or ownFolder when `near` is
    // the program's own `support` folder.
    static QString make(const QString& near, const QString& support);

    explicit StagingFolder(QString path);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const QString& path() const { return m_path; }
    // `name` (a relative path) inside the staging folder.
    QString filePath(const QString& name) const;

private:
    QString m_path;
    int m_lock = -1;
};
