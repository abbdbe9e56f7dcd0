#pragma once

#include <QString>
#include <optional>
#include <rack/RackInterface.h>

// What the main window shows for a given state of its rack, as plain functions of the rack's
// fields, so that the view only lays things out.
namespace RackViewRules {

// The rack's phase without the offline text, which the view shows as it stands.
using Phase = RackInterface::PhaseKind;

// At most one modal panel covers the window; the first that applies wins, the others wait.
enum class Overlay { none, picker, hostQuestion, notice };
Overlay overlay(bool picking, bool hasHostWarning, bool hasNotice);

// What Return and Escape work. Keys act only on what is in front: while an overlay shows, both
// go to it and nothing beneath hears them. A question's default answer is its first: OK, or
// CANCEL, so that a Return meant for the question never installs while a music program is
// open; its first answer is also its close.
enum class KeyTarget { nothing, startKey, pickerDone, firstAnswer };
struct KeyTargets {
    KeyTarget returnKey = KeyTarget::nothing;
    KeyTarget escapeKey = KeyTarget::nothing;

    bool operator==(const KeyTargets&) const = default;
};
KeyTargets keyTargets(Overlay overlay);

// The headline of the question asked while a music program is open.
QString hostQuestionTitle(const QString& hostName);

// What fills the space between the header and the start bar. A refresh that starts while
// rows are shown keeps them; an offline rack hides even rows from an earlier refresh.
enum class Content { lookingHolder, list, offlineHolder };
Content content(Phase phase, bool hasRows);

// The header's item about the program's own updates.
struct SelfUpdate {
    enum class Kind { none, move, comesWithStart };
    Kind kind = Kind::none;
    QString text;

    bool operator==(const SelfUpdate&) const = default;
};
// ownUpdateTo: the version the program's own catalog entry updates the running copy to, when
// the entry is there and has an update.
SelfUpdate selfUpdate(bool mustMove, const std::optional<QString>& ownUpdateTo);

bool moveEnabled(Phase phase);
bool checkEnabled(Phase phase);

} // namespace RackViewRules
