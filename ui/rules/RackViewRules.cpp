/*
 * Maps the rack's phase and flags to what the main window shows. The overlay() result is the input
 * of keyTargets(), so the keys follow whichever panel won; the other functions stand alone. Each
 * answer depends on the arguments only.
 */
#include "RackViewRules.h"

namespace RackViewRules {

Overlay overlay(bool picking, bool hasHostWarning, bool hasNotice) {
    // The order of these tests is the priority: with a host warning and a notice both present, the
    // notice shows only once the warning is gone.
    if (picking) {
        return Overlay::picker;
    }
    if (hasHostWarning) {
        return Overlay::hostQuestion;
    }
    if (hasNotice) {
        return Overlay::notice;
    }
    return Overlay::none;
}

KeyTargets keyTargets(Overlay overlay) {
    switch (overlay) {
    case Overlay::none:
        // With nothing in front, Return works the start key and Escape does nothing.
        return {KeyTarget::startKey, KeyTarget::nothing};
    case Overlay::picker:
        return {KeyTarget::pickerDone, KeyTarget::pickerDone};
    case Overlay::hostQuestion:
    case Overlay::notice:
        return {KeyTarget::firstAnswer, KeyTarget::firstAnswer};
    }
    return {};
}

QString hostQuestionTitle(const QString& hostName) {
    return hostName.toUpper() + QStringLiteral(" IS OPEN");
}

Content content(Phase phase, bool hasRows) {
    switch (phase) {
    case Phase::Offline:
        return Content::offlineHolder;
    case Phase::Loading:
        return hasRows ? Content::list : Content::lookingHolder;
    case Phase::Ready:
    case Phase::Working:
        return Content::list;
    }
    return Content::list;
}

SelfUpdate selfUpdate(bool mustMove, const std::optional<QString>& ownUpdateTo) {
    // A needed move hides a pending update, so ownUpdateTo is not looked at in that case.
    if (mustMove) {
        return {SelfUpdate::Kind::move, QStringLiteral("KEEP OSTREL UP TO DATE")};
    }
    if (ownUpdateTo) {
        return {SelfUpdate::Kind::comesWithStart,
                QStringLiteral("OSTREL ") + *ownUpdateTo + QStringLiteral(" COMES WITH START")};
    }
    return {};
}

bool moveEnabled(Phase phase) {
    return phase != Phase::Working;
}

bool checkEnabled(Phase phase) {
    // Offline still allows a check; only a running refresh or install blocks it.
    return phase != Phase::Working && phase != Phase::Loading;
}

} // namespace RackViewRules
