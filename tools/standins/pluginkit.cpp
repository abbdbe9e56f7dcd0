// Plays the system's plugin registry tool on platforms that have none.
//   pluginkit -a PATH     registers the plugin bundle at PATH under its bundle identifier
//   pluginkit -m -i ID    lists the registered plugins with identifier ID whose bundle still
//                         exists, one line each: "    ID(VERSION)\tPATH"
//   pluginkit -m          lists every registered plugin whose bundle still exists
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <installer/Installer.h>
#include <tools/standins/RegistryFile.h>

namespace {

const QString identifierKey = QStringLiteral("identifier");
const QString pathKey = QStringLiteral("path");

int add(const QString& plugin) {
    const QString path = QFileInfo(plugin).absoluteFilePath();
    const std::optional<QString> identifier = Installer::bundleID(path);
    if (!identifier || identifier->isEmpty()) {
        std::fprintf(stderr, "pluginkit: %s has no bundle identifier\n",
                     QFile::encodeName(path).constData());
        return 1;
    }
    const bool written = RegistryFile(QStringLiteral("pluginkit")).update([&](auto& entries) {
        entries.removeIf([&](const QJsonObject& e) { return e.value(pathKey) == path; });
        entries.append(QJsonObject{{identifierKey, *identifier}, {pathKey, path}});
    });
    if (!written) {
        std::fprintf(stderr, "pluginkit: cannot write the registry\n");
        return 1;
    }
    return 0;
}

int list(const std::optional<QString>& identifier) {
    for (const QJsonObject& entry : RegistryFile(QStringLiteral("pluginkit")).entries()) {
        const QString id = entry.value(identifierKey).toString();
        const QString path = entry.value(pathKey).toString();
        if ((identifier && id != *identifier) || path.isEmpty() || !QFileInfo(path).isDir()) {
            continue;
        }
        const std::optional<Version> version = Installer::version(path);
        const QString line = QStringLiteral("    ") + id + QLatin1Char('(') +
                             (version ? version->text : QStringLiteral("?")) +
                             QStringLiteral(")\t") + path + QLatin1Char('\n');
        std::fputs(line.toUtf8().constData(), stdout);
    }
    return 0;
}

int usage() {
    std::fputs("usage: pluginkit -a PATH | pluginkit -m [-i IDENTIFIER]\n", stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
    }
    if (arguments.size() == 2 && arguments[0] == u"-a") {
        return add(arguments[1]);
    }
    if (arguments.size() == 3 && arguments[0] == u"-m" && arguments[1] == u"-i") {
        return list(arguments[2]);
    }
    if (arguments.size() == 1 && arguments[0] == u"-m") {
        return list(std::nullopt);
    }
    return usage();
}
