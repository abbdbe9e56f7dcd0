#pragma once

// macOS: the Security framework's bundle layout for signatures (_CodeSignature folders).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

// Where a signed bundle keeps its signature, and which folders hold nested code.
namespace CodeSignatureLayout {

// The two files of a signature folder.
inline constexpr std::string_view manifestName = "CodeResources";
inline constexpr std::string_view signatureName = "CodeSignature";

// The bundle's signature folder, relative to the bundle folder, where bundles of its shape
// keep it:
// - "Contents/_CodeSignature" for a bundle with a "Contents" folder (apps, plugins);
// - "Versions/<V>/_CodeSignature" for a versioned framework, whose "Versions/Current" is a
//   link to its sibling folder "Versions/<V>": the framework's top-level links lead into
//   that version, so its signature lives there too;
// - "_CodeSignature" for a shallow bundle, which has neither.
// None when "Versions" is there but "Versions/Current" does not name a version folder: such a
// bundle can be neither signed nor trusted. Links are never followed to decide the shape.
std::optional<QByteArray> folderOf(const QString& bundle);

// The nested bundles of a bundle, each of which must carry a signature of its own: every
// "Contents/PlugIns/*.appex" entry, and every folder (or link to one) in
// "Contents/Frameworks" (loose library files there are covered by the outer list only).
QStringList nestedBundles(const QString& bundle);

} // namespace CodeSignatureLayout
