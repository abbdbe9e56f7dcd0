#include "SystemTools.h"

#include "RunningBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ostrel/BuildSettings.h>

namespace {

// The running executable's path. Tools without an application object (some tests) still
// have one: the system's own link to it.
QString runningExecutable() {
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationFilePath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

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

QString helpersFolder() {
    if (const auto bundle = RunningBundle::holding(runningExecutable())) {
        return QDir(*bundle).filePath(QStringLiteral("Contents/Helpers"));
    }
    const QByteArray override = qgetenv("OSTREL_TEST_HELPERS");
    if (!override.isEmpty()) {
        return QFile::decodeName(override);
    }
    return QString::fromUtf8(BuildSettings::buildHelpersFolder);
}

QString program(const QString& path) {
#ifdef Q_OS_MACOS
    return path;
#else
    if (path == ditto() || path == xattr() || path == pluginkit() || path == lsregister() ||
        path == open()) {
        return QDir(helpersFolder()).filePath(path.section(QLatin1Char('/'), -1));
    }
    // pgrep and sh exist on Linux with the same arguments and meaning.
    return path;
#endif
}

std::chrono::milliseconds timeLimit(const QString& path) {
    using namespace std::chrono_literals;
    if (path == ditto()) {
        return 1h;
    }
    if (path == xattr()) {
        // It walks a whole bundle.
        return 10min;
    }
    if (path == lsregister()) {
        return 2min;
    }
    // The plugin registry, the process list and anything else: a question, answered within
    // moments. Status detection asks the registry on the main thread, once per plugin.
    return 5s;
}

} // namespace SystemTools
