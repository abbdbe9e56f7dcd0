/*
 * Builds the default code requirement around the team identifier, and judges a bundle by this
 * check's own requirement and anchor.
 */
#include "CodeCheck.h"

#include <platform/codesign/CodeSignature.h>

const QString& CodeCheck::developerID() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QString requirement =
        QStringLiteral("anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] "
                       "and certificate leaf[field.1.2.840.113635.100.6.1.13] and certificate "
                       "leaf[subject.OU] = \"") +
        QString::fromLatin1(BuildSettings::teamID) + QLatin1Char('"');
    return requirement;
}

bool CodeCheck::passes(const QString& bundle) const {
    return CodeSignature::isValid(bundle, requirement, anchor);
}
