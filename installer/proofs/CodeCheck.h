#pragma once

#include <QByteArray>
#include <QString>
#include <ostrel/BuildSettings.h>

// The check every bundle the program installs or moves must pass: intact, its nested code
// validly signed, meeting `requirement`, with signatures that chain to `anchor`.
struct CodeCheck {
    // The code requirement every bundle the program installs or moves must meet: signed through
    // the platform's root as a Developer ID application of the maker's team.
    static const QString& developerID();

    QString requirement = developerID();
    // The PEM certificate that code signatures must chain to.
    QByteArray anchor = QByteArray(BuildSettings::anchorCertificatePEM);

    bool passes(const QString& bundle) const;

    bool operator==(const CodeCheck&) const = default;
};
