// Plays the system's application database tool on platforms that have none.
//   lsregister -f -R -trusted PATH   records the app bundle at PATH (the flags may be any of
//                                    -f, -R, -trusted, in any order)
//   lsregister -u PATH               removes the app bundle at PATH
//   lsregister -dump                 prints every recorded path, one a line
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <tools/standins/RegistryFile.h>

namespace {

const QString pathKey = QStringLiteral("path");

int change(const QString& bundle, bool remove) {
    const QString path = QFileInfo(bundle).absoluteFilePath();
    const bool written = RegistryFile(QStringLiteral("lsregister")).update([&](auto& entries) {
        entries.removeIf([&](const QJsonObject& e) { return e.value(pathKey) == path; });
        if (!remove) {
            entries.append(QJsonObject{{pathKey, path}});
        }
    });
    if (!written) {
        std::fputs("lsregister: cannot write the database\n", stderr);
        return 1;
    }
    return 0;
}

int dump() {
    for (const QJsonObject& entry : RegistryFile(QStringLiteral("lsregister")).entries()) {
        const QString line = entry.value(pathKey).toString() + QLatin1Char('\n');
        std::fputs(line.toUtf8().constData(), stdout);
    }
    return 0;
}

int usage() {
    std::fputs("usage: lsregister [-f] [-R] [-trusted] PATH | lsregister -u PATH | "
               "lsregister -dump\n",
               stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
    }
    if (arguments == QStringList{QStringLiteral("-dump")}) {
        return dump();
    }
    if (arguments.size() == 2 && arguments[0] == u"-u") {
        return change(arguments[1], true);
    }
    if (arguments.isEmpty() || arguments.last().startsWith(QLatin1Char('-'))) {
        return usage();
    }
    const QStringList registerFlags{QStringLiteral("-f"), QStringLiteral("-R"),
                                    QStringLiteral("-trusted")};
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (!registerFlags.contains(arguments[i])) {
            return usage();
        }
    }
    return change(arguments.last(), false);
}
