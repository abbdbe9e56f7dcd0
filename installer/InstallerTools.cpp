// Running the system's command-line tools, and the plugin registry questions built on them.
#include "ChildProcess.h"
#include "Installer.h"
#include "RegistryListing.h"
#include "SystemError.h"

#include <algorithm>
#include <platform/SystemTools.h>

QString Installer::tool(const QString& path, const QStringList& arguments) {
    return toolWithin(path, arguments, SystemTools::timeLimit(path));
}

QString Installer::toolWithin(const QString& path, const QStringList& arguments,
                              std::chrono::milliseconds limit) {
    try {
        // A tool that outlives its limit is stopped; what it said until then is its answer.
        return QString::fromUtf8(ChildProcess::run(SystemTools::program(path), arguments,
                                                   std::min(limit, SystemTools::timeLimit(path)))
                                     .output);
    } catch (const SystemError&) {
        // A tool that cannot be started said nothing; callers judge by what it says.
        return {};
    }
}

bool Installer::macLists(const QString& identifier) {
    return macListsWithin(identifier, SystemTools::timeLimit(SystemTools::pluginkit()));
}

bool Installer::macListsWithin(const QString& identifier, std::chrono::milliseconds limit) {
    // Every text contains the empty text, so an empty identifier would count as listed by a
    // registry that printed nothing at all.
    if (identifier.isEmpty()) {
        return false;
    }
    const QString listing = toolWithin(
        SystemTools::pluginkit(), {QStringLiteral("-m"), QStringLiteral("-i"), identifier}, limit);
    return RegistryListing::names(listing, identifier);
}

void Installer::tellMacAboutPlugins(const QString& app) {
    tool(SystemTools::lsregister(),
         {QStringLiteral("-f"), QStringLiteral("-R"), QStringLiteral("-trusted"), app});
    for (const QString& plugin : plugins(app)) {
        tool(SystemTools::pluginkit(), {QStringLiteral("-a"), plugin});
    }
}
