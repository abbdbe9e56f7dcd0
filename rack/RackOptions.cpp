#include "RackOptions.h"

#include "HostCheck.h"
#include "VolumeSpare.h"

#include <ostrel/BuildSettings.h>
#include <platform/RunningBundle.h>

QUrl RackOptions::defaultCatalog() {
    return QUrl(QString::fromUtf8(BuildSettings::catalogURL));
}

QString RackOptions::defaultPublicKey() {
    return QString::fromUtf8(BuildSettings::catalogPublicKey);
}

Installer RackOptions::standardInstaller() {
    Installer installer;
    installer.places = Places::real();
    return installer;
}

std::optional<QString> RackOptions::defaultRunningBundle() {
    return RunningBundle::location();
}

std::function<std::optional<std::int64_t>(const QString&)> RackOptions::defaultVolumeSpare() {
    return &VolumeSpare::measure;
}

std::function<std::optional<QString>()> RackOptions::defaultOpenHost() {
    return &HostCheck::openHost;
}
