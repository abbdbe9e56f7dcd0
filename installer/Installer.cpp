/*
 * Carries out the Installer's operations by building a small worker for each call from the parts
 * of the configuration it needs, then passing on its result. The workers are temporary and nothing
 * is kept between calls, except a registry snapshot that copies of an Installer share through a
 * pointer.
 */
#include "Installer.h"

#include "AppInstall.h"
#include "PackInstall.h"
#include "SelfMove.h"

#include <installer/detection/StatusDetection.h>
#include <installer/records/RecordsFile.h>
#include <installer/systemtools/RegistrySnapshot.h>

namespace {

// The fields are copied, so detection sees the configuration as it was at the call, including a
// shared snapshot when there is one.
StatusDetection detectionOf(const Installer& installer) {
    return {.places = installer.places,
            .pluginListed = installer.pluginListed,
            .registry = installer.registry,
            .checksPluginsAnyway = installer.checksPluginsAnyway};
}

} // namespace

ItemStatus Installer::status(const CatalogItem& item) const {
    return detectionOf(*this).status(item);
}

ItemStatus Installer::status(const CatalogItem& item, const Records& installed) const {
    return detectionOf(*this).status(item, installed);
}

ItemStatus Installer::appStatus(const CatalogItem& item, const QString& bundle) const {
    return detectionOf(*this).appStatus(item, bundle);
}

Installer Installer::withRegistrySnapshot() const {
    Installer copy = *this;
    // target() gives null unless the function holds a plain function pointer of exactly this type.
    // A lambda therefore fails the test, as does a pointer to another function, and the copy keeps
    // the registry it had.
    const auto* question = pluginListed.target<bool (*)(const QString&)>();
    if (question && *question == &PluginRegistry::lists) {
        copy.registry = std::make_shared<const RegistrySnapshot>();
    }
    return copy;
}

void Installer::installApp(const CatalogItem& item, const QString& zip,
                           const std::optional<QString>& destination, Archive archive) const {
    const AppInstall install{
        .places = places, .codeCheck = codeCheck, .hooks = hooks, .pluginWait = pluginWait};
    install.run(item, zip, destination, archive);
}

std::optional<QString> Installer::installPack(const CatalogItem& item, const QString& zip,
                                              Archive archive) const {
    // A pack gets neither the code check nor the plugin wait, which only app installs use here.
    return PackInstall{.places = places, .hooks = hooks}.run(item, zip, archive);
}

QString Installer::moveToApplications(const QString& source) const {
    return SelfMove{.places = places, .codeCheck = codeCheck, .hooks = hooks}.toApplications(
        source);
}

Installer::Records Installer::records() const {
    return RecordsFile{.support = places.support, .hooks = hooks}.read();
}

void Installer::saveRecords(const Records& records) const {
    RecordsFile{.support = places.support, .hooks = hooks}.save(records);
}
