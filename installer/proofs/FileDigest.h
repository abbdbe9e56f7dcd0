#pragma once

#include <QString>

namespace FileDigest {

// The SHA-256 digest of the file at `file`, in lower-case hex, read in pieces so that memory
// stays flat whatever its size. Throws SystemError when it cannot be read, and for a link, a
// pipe or anything else that is not a regular file.
QString sha256(const QString& file);

} // namespace FileDigest
