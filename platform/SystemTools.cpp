/*
 * Names system tools by their macOS paths and turns such a path into the executable to run on this
 * platform. A tool that needs a replacement outside macOS must be added to the comparison in
 * `program` as well as given a path function.
 */
#include "SystemTools.h"

#include <QDir>
#include <ostrel/BuildSettings.h>

namespace SystemTools {

QString ditto() {
    return QStringLiteral("/usr/bin/ditto");
}
QString xattr() {
    return QStringLiteral("/usr/bin/xattr");
}
QString pluginkit() {
    return QStringLiteral("/usr/bin/pluginkit");
}
QString lsregister() {
    return QStringLiteral("/System/Library/Frameworks/CoreServices.framework/Frameworks/"
                          "LaunchServices.framework/Support/lsregister");
}
QString pgrep() {
    return QStringLiteral("/usr/bin/pgrep");
}
QString shell() {
    return QStringLiteral("/bin/sh");
}
QString open() {
    return QStringLiteral("/usr/bin/open");
}

QString program(const QString& path) {
#ifdef Q_OS_MACOS
    return path;
#else
    const QDir standIns(QString::fromUtf8(BuildSettings::libexecFolder));
    if (path == ditto() || path == xattr() || path == pluginkit() || path == lsregister() ||
        path == open()) {
        // Keeps the last part of the path: "/usr/bin/ditto" becomes "ditto" in the libexec folder,
        // so the replacement must bear the tool's file name.
        return standIns.filePath(path.section(QLatin1Char('/'), -1));
    }
    // pgrep and sh exist on Linux with the same arguments and meaning.
    return path;
#endif
}

} // namespace SystemTools
