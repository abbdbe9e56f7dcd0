#pragma once

// macOS: the same POSIX calls as BoundedFile (open(2), fstat(2)), read into Qt bytes.

#include "BoundedFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// The Qt side of the bounded reader: a file's bytes by its Qt path name, or none when it is
// missing, no regular file reached without a link, or larger than its kind allows.
namespace BoundedFile {

inline std::optional<QByteArray> bytesOf(const QString& path, Kind kind) {
    Contents contents = read(QFile::encodeName(path).constData(), kind);
    if (!contents.isRead()) {
        return std::nullopt;
    }
    return QByteArray::fromStdString(contents.bytes);
}

} // namespace BoundedFile
