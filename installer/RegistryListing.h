#pragma once

#include <QString>

// Reading the plugin registry's answer to "which plugins have this identifier". Each plugin
// it lists is one line, "    ID(VERSION)\tPATH": white space, the identifier, its version in
// parentheses, a tab and the bundle's path.
namespace RegistryListing {

// Whether some line names exactly `identifier`. A longer identifier that merely contains it
// ("com.velkaro.fx.pro" for "com.velkaro.fx"), or the identifier inside a version or a path,
// does not count: that plugin would otherwise pass as listed while it is not.
bool names(const QString& listing, const QString& identifier);

} // namespace RegistryListing
