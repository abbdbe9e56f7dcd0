#pragma once

#include <QString>

// Owns a staging folder made by `Installer::stagingFolder` and removes it, with everything
// left inside, when the operation that made it ends: on success, on an error thrown through
// it, on every early return. A failure to remove it is ignored.
//
// While it lives it holds a lock on the folder, which tells recovery (Recovery.h) that a live
// run is using it; a folder whose lock is free was left by a run that died.
//
//     const StagingFolder staging(stagingFolder(places.packs));   // throws cantWrite
//     unzip(zip, staging.path());
//     ... move finished items out with placeItem(...) ...
class StagingFolder {
public:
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
