/*
 * Supplies the rack's default wiring and turns its stored limits into those of one transfer.
 * Address, key, installer and running bundle are settled when the options are made; the clock,
 * volume measure and music program check are kept as callables and asked at each use.
 */
#include "RackOptions.h"

#include <QDateTime>
#include <ostrel/BuildSettings.h>
#include <platform/process/RunningBundle.h>
#include <rack/run/HostCheck.h>
#include <rack/run/VolumeSpare.h>

QUrl RackOptions::defaultCatalog() {
    return QUrl(QString::fromUtf8(BuildSettings::catalogURL));
}

TransferLimits RackOptions::transferLimits(std::chrono::milliseconds idle) const {
    // Size and deadline stay as TransferLimits sets them; fetchCatalog fills in its own
    // afterwards.
    TransferLimits limits;
    limits.idle = idle;
    limits.slowWindow = slowWindow;
    limits.slowBytesPerSecond = slowBytesPerSecond;
    return limits;
}

std::int64_t RackOptions::defaultNow() {
    return QDateTime::currentSecsSinceEpoch();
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

std::function<std::optional<VolumeSpare::Volume>(const QString&)>
RackOptions::defaultVolumeSpare() {
    return &VolumeSpare::measure;
}

std::function<std::optional<QString>()> RackOptions::defaultOpenHost() {
    return [] { return HostCheck::openHost(); };
}
