#pragma once

#include <QByteArray>
#include <QString>

// Writing that survives a crash or a power cut at any instant: the bytes go to a fresh file
// beside the final one, are forced to disk, and only then renamed into place, and the folder
// is forced to disk so that the rename itself stays.
namespace DurableFile {

// Writes `bytes` to a new file at `path` (nothing may be there) and forces them to disk.
bool writeSynced(const QString& path, const QByteArray& bytes);

// Writes `bytes` to `folder`/`name` by replacing it (`platform/files/ReplacedFile`), never writing
// through a link there. False on any failure; the old file at `name`, if any, is then
// unchanged.
bool write(const QString& folder, const QString& name, const QByteArray& bytes);

// Forces the entries of `folder` (names made, renamed or removed in it) to disk.
void syncFolder(const QString& folder);

// Forces the file or folder at `path`, and everything below it, to disk, and waits for it:
// one flush of the file system that holds it (`platform/files/VolumeSync`), or file by file where
// the system has no such flush. Links are not followed. False when the file system reported
// a write-back error: what was written may not be on disk.
bool syncTree(const QString& path);

} // namespace DurableFile
