// Running the system's command-line tools, and the plugin registry questions built on them.
#include "ChildProcess.h"
#include "Installer.h"
#include "SystemError.h"

#include <platform/SystemTools.h>

QString Installer::tool(const QString& path, const QStringList& arguments) {
    try {
        return QString::fromUtf8(ChildProcess::run(SystemTools::program(path), arguments).output);
    } catch (const SystemError&) {
        // A tool that cannot be started said nothing; callers judge by what it says.
        return {};
    }
}

bool Installer::macLists(const QString& identifier) {
    // Every text contains the empty text, so an empty identifier would count as listed by a
    // registry that printed nothing at all.
    if (identifier.isEmpty()) {
        return false;
    }
    const QString listing =
        tool(SystemTools::pluginkit(), {QStringLiteral("-m"), QStringLiteral("-i"), identifier});
    return listing.contains(identifier);
}

void Installer::tellMacAboutPlugins(const QString& app) {
    tool(SystemTools::lsregister(),
         {QStringLiteral("-f"), QStringLiteral("-R"), QStringLiteral("-trusted"), app});
    for (const QString& plugin : plugins(app)) {
        tool(SystemTools::pluginkit(), {QStringLiteral("-a"), plugin});
    }
}
