#include "RegistryListing.h"

#include <QList>
#include <QStringView>

namespace RegistryListing {

bool names(const QString& listing, const QString& identifier) {
    if (identifier.isEmpty()) {
        return false;
    }
    for (QStringView line : QStringView(listing).split(u'\n')) {
        const QStringView entry = line.trimmed();
        const qsizetype open = entry.indexOf(u'(');
        if (open > 0 && entry.first(open) == identifier) {
            return true;
        }
    }
    return false;
}

} // namespace RegistryListing
