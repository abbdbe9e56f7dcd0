#pragma once

#include "RackViewRules.h"

#include <QString>
#include <cstdint>
#include <installer/ItemStatus.h>

// What a product row shows for a rack item, as plain functions of the item's fields and the
// rack's phase, so the row's QML only lays things out.
namespace RowRules {

// The text under a row's status lamp: for an installable item what it becomes and how much
// must be downloaded, for an installed one only the version that is there.
QString versionText(const ItemStatus& status, const QString& catalogVersion,
                    std::int64_t downloadBytes);

// A tick can be changed only for something that can be installed, and only while the rack is
// ready: during a refresh or an install run the ticks belong to the rack.
bool tickAvailable(ItemStatus::Case status, RackViewRules::Phase phase);

// How a tick key is drawn. A ticked item whose key cannot be used shows a ring, not a lit dot,
// so nothing looks changeable during a run.
struct TickLook {
    enum class Face { keyLight, knobCapTop };

    bool enabled = false;
    bool lit = false;
    Face face = Face::knobCapTop;
    // Opacity of the ring mark (unused when lit) and of the whole key.
    double ringOpacity = 0.15;
    double opacity = 0.35;

    bool operator==(const TickLook&) const = default;
};
TickLook tickLook(bool on, bool available);

// What a screen reader says after a tick key's name.
QString tickValue(bool on);

// The label of the key that opens an installed product: apps are launched, packs are shown
// in the file browser.
QString openLabel(bool isPack);

// Nothing can be opened before it is installed; the key keeps its place but is not shown.
bool openShown(ItemStatus::Case status);

// The accessibility label and hint of an announcement's MORE key.
QString moreLabel(const QString& name);
QString moreHint(const QString& webDomain);

} // namespace RowRules
