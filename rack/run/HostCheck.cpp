#include "HostCheck.h"

#include <installer/SystemError.h>
#include <installer/proofs/AppBundle.h>
#include <installer/systemtools/ChildProcess.h>
#include <platform/desktop/RunningApplications.h>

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

std::optional<QString> openHost(const QString& processList) {
    for (const QString& bundle : RunningApplications::bundles()) {
        if (const auto id = AppBundle::bundleID(bundle)) {
            if (auto name = hostName(*id)) {
                return name;
            }
        }
    }
    // The sibling app's plugin runs as a process of its own inside hosts we cannot name.
    // A process list that cannot be started or does not answer in time is stopped and
    // counts as no host.
    try {
        const ChildProcess::Result found = ChildProcess::run(
            processList, {QStringLiteral("-x"), QStringLiteral("GlimraAU")}, answerLimit);
        if (found.succeeded()) {
            return QStringLiteral("A music program");
        }
    } catch (const SystemError&) {
    }
    return std::nullopt;
}

} // namespace HostCheck
