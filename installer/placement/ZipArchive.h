#pragma once

#include <QString>

namespace ZipArchive {

// Unpacks the archive `zip` into `folder` with the system's unpacking tool, from any thread.
// Throws SystemError when the tool cannot be started, and InstallError::stepFailed (the
// unpacking sentence) when it fails or hangs past its time limit.
void unpack(const QString& zip, const QString& folder);

} // namespace ZipArchive
