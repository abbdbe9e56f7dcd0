/*
 * Decides the start bar's caption, meter lamps and big key. Phase Working overrides the queue in
 * both caption and key; otherwise the queue count decides the wording and whether START is usable.
 */
#include "StartBarRules.h"

#include "SizeText.h"

using RackViewRules::Phase;

namespace StartBarRules {

QString caption(Phase phase, const QString& message, int queueCount, std::int64_t queueBytes) {
    if (phase == Phase::Working) {
        return message;
    }
    if (queueCount <= 0) {
        return QStringLiteral("NOTHING TO DO");
    }
    const QString items = queueCount == 1 ? QStringLiteral("INSTALL 1 ITEM")
                                          : QStringLiteral("INSTALL %1 ITEMS").arg(queueCount);
    // Three queued items of 1.5 MB in total read "INSTALL 3 ITEMS · 1.5 MB".
    return items + QStringLiteral(" \u00B7 ") + sizeText(queueBytes);
}

bool lampLit(Phase phase, double progress, int lamp) {
    // A NaN progress compares false and leaves the lamp dark.
    return phase == Phase::Working && progress * lampCount >= lamp + 0.5;
}

StartKey startKey(Phase phase, int queueCount) {
    if (phase == Phase::Working) {
        return {QStringLiteral("STOP"), StartKey::Face::keyLight, true, true};
    }
    // While loading or offline the key still says START but is disabled, even with items queued.
    return {QStringLiteral("START"), StartKey::Face::accent,
            phase == Phase::Ready && queueCount > 0, false};
}

} // namespace StartBarRules
