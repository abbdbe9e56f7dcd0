#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

// Where a signed bundle keeps its signature, and which folders hold nested code.
namespace CodeSignatureLayout {

// Relative to the bundle folder.
inline constexpr std::string_view folder = "Contents/_CodeSignature";
inline constexpr std::string_view manifestFile = "Contents/_CodeSignature/CodeResources";
inline constexpr std::string_view signatureFile = "Contents/_CodeSignature/CodeSignature";

// The nested bundles of a bundle, each of which must carry a signature of its own: every
// "Contents/PlugIns/*.appex" entry, and every folder (or link to one) in
// "Contents/Frameworks" (loose library files there are covered by the outer list only).
QStringList nestedBundles(const QString& bundle);

} // namespace CodeSignatureLayout
