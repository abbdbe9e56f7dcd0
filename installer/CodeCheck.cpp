/*
 * Builds the code requirement text on the first call, putting the build's team ID in quotes at its
 * end; later calls return the same string.
 */
#include "CodeCheck.h"

#include <ostrel/BuildSettings.h>

namespace CodeCheck {

const QString& developerID() {
    static const QString requirement =
        QStringLiteral("anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] "
                       "and certificate leaf[field.1.2.840.113635.100.6.1.13] and certificate "
                       "leaf[subject.OU] = \"") +
        QString::fromLatin1(BuildSettings::teamID) + QLatin1Char('"');
    return requirement;
}

} // namespace CodeCheck
