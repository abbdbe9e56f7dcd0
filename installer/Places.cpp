#include "Places.h"

#include <QDir>
#include <ostrel/BuildSettings.h>

Places Places::real() {
    const QDir home(QDir::homePath());
    return Places{
        .applications = QString::fromUtf8(BuildSettings::applicationsFolder),
        .packs = home.filePath(QStringLiteral("Music/Velkaro Audio/Packs")),
        .support = home.filePath(QStringLiteral("Library/Application Support/Velkaro Ostrel")),
        .isPretend = false,
    };
}
