#pragma once

#include <QSet>
#include <QString>

// Reading the plugin registry's listings. Each plugin it lists is one line,
// "M    ID(VERSION)\tPATH": in the first column the user's election for that plugin ('+'
// chosen, '-' ignored, '=' superseded, '!' debugging, or a space when there is none), then
// white space, the identifier, its version in parentheses, a tab and the bundle's path. The
// same line format answers "which plugins have this identifier" and "which plugins are there
// at all". Every election counts as listed: the mark says what the user chose to do with a
// registered plugin, not whether it is registered.
namespace RegistryListing {

// Whether some line names exactly `identifier`. A longer identifier that merely contains it
// ("com.velkaro.fx.pro" for "com.velkaro.fx"), the identifier inside a version or a path, or
// an election mark taken as part of it ("+com.velkaro.fx") does not count: that plugin would
// otherwise pass as listed while it is not, or fail while it is.
bool names(const QString& listing, const QString& identifier);

// Every identifier some line names, read as `names` reads one: `names(listing, id)` is
// exactly `!id.isEmpty() && identifiers(listing).contains(id)`.
QSet<QString> identifiers(const QString& listing);

} // namespace RegistryListing
