#include "HostCheck.h"

#include <QProcess>
#include <installer/Installer.h>
#include <platform/RunningApplications.h>
#include <platform/SystemTools.h>

namespace HostCheck {

std::optional<QString> hostName(const QString& bundleID) {
    if (bundleID == QLatin1String("com.ableton.live")) {
        return QStringLiteral("Ableton Live");
    }
    if (bundleID == QLatin1String("com.apple.logic10")) {
        return QStringLiteral("Logic Pro");
    }
    if (bundleID == QLatin1String("com.apple.garageband10")) {
        return QStringLiteral("GarageBand");
    }
    return std::nullopt;
}

std::optional<QString> openHost() {
    for (const QString& bundle : RunningApplications::bundles()) {
        if (const auto id = Installer::bundleID(bundle)) {
            if (auto name = hostName(*id)) {
                return name;
            }
        }
    }
    // The sibling app's plugin runs as a process of its own inside hosts we cannot name.
    QProcess pgrep;
    pgrep.setStandardOutputFile(QProcess::nullDevice());
    pgrep.start(SystemTools::program(SystemTools::pgrep()),
                {QStringLiteral("-x"), QStringLiteral("GlimraAU")});
    // This runs on the main thread: a process list that does not answer in time is stopped
    // and counts as no host.
    const auto limit = SystemTools::timeLimit(SystemTools::pgrep());
    if (!pgrep.waitForFinished(static_cast<int>(limit.count()))) {
        pgrep.kill();
        pgrep.waitForFinished(-1);
        return std::nullopt;
    }
    if (pgrep.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    if (pgrep.exitCode() == 0) {
        return QStringLiteral("A music program");
    }
    return std::nullopt;
}

} // namespace HostCheck
