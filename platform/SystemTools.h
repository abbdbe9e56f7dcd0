#pragma once

#include <QString>

// The system tools the installer and the rack run, named by the paths they have on macOS.
// Callers always speak these paths and the tools' own argument lists; `program` says which
// executable plays each one on the platform the program was built for.
namespace SystemTools {

QString ditto();
QString xattr();
QString pluginkit();
QString lsregister();
QString pgrep();
QString shell();
QString open();

// The executable that plays the tool at `path` here. On macOS that is `path` itself; on Linux
// the stand-ins built into the libexec folder, or the system's own equivalent where Linux has
// one. A path the table does not know is returned unchanged.
QString program(const QString& path);

} // namespace SystemTools
