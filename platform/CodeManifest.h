#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// The list a bundle's signature covers: every regular file with its SHA-256 and every
// symbolic link with its target, by path relative to the bundle folder ('/'-separated),
// leaving out the bundle's own "Contents/_CodeSignature" folder. Nested bundles are covered
// file by file, their own signature folders included.
//
// Stored as "Contents/_CodeSignature/CodeResources", a JSON object:
//     {"files": {"Contents/Info.plist": "<64 lower-case hex digits>", ...},
//      "symlinks": {"Contents/Current": "Versions/A", ...}}
struct CodeManifest {
    QMap<QString, QString> files;
    QMap<QString, QString> symlinks;

    // Walks the bundle without following symbolic links. None when something in it cannot be
    // read or is neither a file, a folder nor a symbolic link.
    static std::optional<CodeManifest> of(const QString& bundle);
    // None when the bytes are not a manifest.
    static std::optional<CodeManifest> read(const QByteArray& json);
    QByteArray toJson() const;

    bool operator==(const CodeManifest&) const = default;
};
