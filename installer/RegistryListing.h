#pragma once

#include <QSet>
#include <QString>

// Reading the plugin registry's listings. Each plugin it lists is one line,
// "    ID(VERSION)\tPATH": white space, the identifier, its version in parentheses, a tab and
// the bundle's path. The same line format answers "which plugins have this identifier" and
// "which plugins are there at all".
namespace RegistryListing {

// Whether some line names exactly `identifier`. A longer identifier that merely contains it
// ("com.velkaro.fx.pro" for "com.velkaro.fx"), or the identifier inside a version or a path,
// does not count: that plugin would otherwise pass as listed while it is not.
bool names(const QString& listing, const QString& identifier);

// Every identifier some line names, read as `names` reads one: `names(listing, id)` is
// exactly `!id.isEmpty() && identifiers(listing).contains(id)`.
QSet<QString> identifiers(const QString& listing);

} // namespace RegistryListing
