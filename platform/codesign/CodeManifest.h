#pragma once

// macOS: the Security framework's code-signing resource list (CodeResources).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <set>

// The list a bundle's signature covers: every regular file with its SHA-256 and whether it is
// executable, every symbolic link with its target, and every folder, by path relative to the
// bundle folder ('/'-separated), leaving out the bundle's own signature folder (where
// CodeSignatureLayout puts it for the bundle's shape). Nested bundles are covered file by
// file, their own signature folders included.
// Names and targets are the bytes the file system holds, compared as bytes.
//
// Stored as "CodeResources" in the signature folder, a JSON object:
//     {"files": {"Contents/Info.plist": "<64 lower-case hex digits>", ...},
//      "executables": ["Contents/MacOS/Synth", ...],
//      "folders": ["Contents", "Contents/MacOS", ...],
//      "symlinks": {"Contents/Current": "Versions/A", ...}}
// JSON holds text, so a name or target that is not UTF-8 cannot be listed: a bundle holding
// one can be neither signed nor trusted (no file system of the platform holds such names).
struct CodeManifest {
    QMap<QByteArray, QByteArray> files;
    std::set<QByteArray> executables;
    std::set<QByteArray> folders;
    QMap<QByteArray, QByteArray> symlinks;

    // Walks the bundle without following symbolic links, leaving out `signatureFolder` (the
    // bundle's own, as CodeSignatureLayout::folderOf gives it: callers have it already, so it
    // is worked out once per bundle). None when something in it cannot be read, is neither a
    // file, a folder nor a symbolic link, has a name or target that is not UTF-8, or (the
    // bundle folder included) is set-user-ID, set-group-ID or writable by group or others:
    // anyone could change such a bundle after it was checked.
    static std::optional<CodeManifest> of(const QString& bundle, const QByteArray& signatureFolder);
    // None when the bytes are not a manifest.
    static std::optional<CodeManifest> read(const QByteArray& json);
    QByteArray toJson() const;

    bool operator==(const CodeManifest&) const = default;
};
