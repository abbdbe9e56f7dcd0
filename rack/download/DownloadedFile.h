#pragma once

#include <QString>

// An archive a download saved: where it is, and the SHA-256 (lower-case hex) of the bytes as
// they were written there, taken while they arrived.
struct DownloadedFile {
    QString path;
    QString sha256;

    bool operator==(const DownloadedFile&) const = default;
};
