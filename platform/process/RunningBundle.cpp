/*
 * Finds the enclosing bundle from the executable's path alone, by checking the names of the three
 * folders above it.
 */
#include "RunningBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace RunningBundle {

std::optional<QString> holding(const QString& executable) {
    // "/A/X.app/Contents/MacOS/X" gives "/A/X.app/Contents/MacOS", then "/A/X.app/Contents", then
    // "/A/X.app".
    const QString macOS = QFileInfo(executable).absolutePath();
    const QString contents = QFileInfo(macOS).absolutePath();
    const QString bundle = QFileInfo(contents).absolutePath();
    if (QFileInfo(macOS).fileName() != QLatin1String("MacOS") ||
        QFileInfo(contents).fileName() != QLatin1String("Contents") ||
        !bundle.endsWith(QLatin1String(".app"))) {
        return std::nullopt;
    }
    return QDir::cleanPath(bundle);
}

std::optional<QString> location() {
    // Needs the QCoreApplication object to exist already.
    return holding(QCoreApplication::applicationFilePath());
}

} // namespace RunningBundle
