#pragma once

#include <QString>
#include <QStringList>
#include <catalog/Version.h>
#include <optional>

// The small readers of app bundles that status detection, installation and the proofs share.
// Whatever cannot be read is absent: none, or an empty list.
namespace AppBundle {

std::optional<Version> version(const QString& app);
std::optional<QString> bundleID(const QString& app);
// The paths of the plugins ("*.appex") in the app's plugin folder, in the file system's order.
QStringList plugins(const QString& app);
// The identifiers of those plugins that carry one.
QStringList pluginIDs(const QString& app);

} // namespace AppBundle
