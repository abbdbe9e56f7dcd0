/*
 * Works out the texts and key states of a product row from the item's status. The install status
 * decides which version text applies and whether the tick and open keys can be used. tickLook()
 * expects the answer of tickAvailable() as its second argument, so the two are called in that
 * order.
 */
#include "RowRules.h"

#include "SizeText.h"

namespace RowRules {

QString versionText(const ItemStatus& status, const QString& catalogVersion,
                    std::int64_t downloadBytes) {
    static const QString arrow = QStringLiteral(" \u2192 ");
    static const QString dot = QStringLiteral(" \u00B7 ");
    switch (status.kind()) {
    case ItemStatus::Case::Update:
        // Going from 1.0 to 1.2 with a 1.5 MB download reads "1.0 → 1.2 · 1.5 MB".
        return status.from() + arrow + status.to() + dot + sizeText(downloadBytes);
    case ItemStatus::Case::NotInstalled:
        // Nothing is installed yet, so the version has to come from the catalog.
        return catalogVersion + dot + sizeText(downloadBytes);
    case ItemStatus::Case::UpToDate:
    case ItemStatus::Case::FromAppStore:
        return status.version();
    }
    return {};
}

bool tickAvailable(ItemStatus::Case status, RackViewRules::Phase phase) {
    const bool installable =
        status == ItemStatus::Case::Update || status == ItemStatus::Case::NotInstalled;
    return installable && phase == RackViewRules::Phase::Ready;
}

TickLook tickLook(bool on, bool available) {
    // The on state is dropped here: a ticked and an unticked key look the same while unavailable.
    if (!available) {
        return {};
    }
    return {.enabled = true,
            .lit = on,
            .face = TickLook::Face::keyLight,
            .ringOpacity = 0.45,
            .opacity = 1.0};
}

QString tickValue(bool on) {
    return on ? QStringLiteral("Will install") : QStringLiteral("Won't install");
}

QString openLabel(bool isPack) {
    return isPack ? QStringLiteral("SHOW") : QStringLiteral("OPEN");
}

bool openShown(ItemStatus::Case status) {
    return status != ItemStatus::Case::NotInstalled;
}

QString moreLabel(const QString& name) {
    return QStringLiteral("More about ") + name;
}

QString moreHint(const QString& webDomain) {
    return QStringLiteral("Opens its page on ") + webDomain;
}

} // namespace RowRules
