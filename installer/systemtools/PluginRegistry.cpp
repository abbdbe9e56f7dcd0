#include "PluginRegistry.h"

#include "RegistryListing.h"
#include "ToolRunner.h"

#include <QStringList>
#include <installer/proofs/AppBundle.h>
#include <platform/process/SystemTools.h>

namespace PluginRegistry {

bool lists(const QString& identifier) {
    return listsWithin(identifier, SystemTools::timeLimit(SystemTools::pluginkit()));
}

bool listsWithin(const QString& identifier, std::chrono::milliseconds limit) {
    // Every text contains the empty text, so an empty identifier would count as listed by a
    // registry that printed nothing at all.
    if (identifier.isEmpty()) {
        return false;
    }
    const QString listing = ToolRunner::runWithin(
        SystemTools::pluginkit(), {QStringLiteral("-m"), QStringLiteral("-i"), identifier}, limit);
    return RegistryListing::names(listing, identifier);
}

void addPluginsOf(const QString& app) {
    ToolRunner::run(SystemTools::lsregister(),
                    {QStringLiteral("-f"), QStringLiteral("-R"), QStringLiteral("-trusted"), app});
    for (const QString& plugin : AppBundle::plugins(app)) {
        ToolRunner::run(SystemTools::pluginkit(), {QStringLiteral("-a"), plugin});
    }
}

} // namespace PluginRegistry
