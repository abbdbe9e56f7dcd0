// A child process for the crash tests: installs one app or pack the way an install run does
// (under the install lock, after recovery) and, when asked, stops at a named point of the
// installation, says so on its standard output and waits there for a line on its standard
// input. The test kills it there, or lets it go on.
//
//   install_child --applications A --packs P --support S --zip Z --kind app|pack
//                 --id ID --name N --version V --build B [--part PATH --bundle-id ID]
//                 [--anchor PEM-FILE] [--pause POINT] [--two-renames]
//
// Prints "waiting" when another holder has the install lock (it then waits for it), and
// "paused POINT" at the point. Exits 0 when installed, 1 with the reason otherwise.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/Recovery.h>
#include <installer/SystemError.h>
#include <installer/records/InstallLock.h>
#include <iostream>
#include <string>
#include <sys/file.h>

namespace {

const QMap<QString, InstallPoint> points{
    {QStringLiteral("unpacked"), InstallPoint::unpacked},
    {QStringLiteral("durable"), InstallPoint::durable},
    {QStringLiteral("swapped"), InstallPoint::swapped},
    {QStringLiteral("betweenRenames"), InstallPoint::betweenRenames},
    {QStringLiteral("writingRecords"), InstallPoint::writingRecords}};

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    for (const char* name :
         {"applications", "packs", "support", "zip", "kind", "id", "name", "version", "build",
          "part", "bundle-id", "folder", "anchor", "pause"}) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("v")));
    }
    parser.addOption(QCommandLineOption(QStringLiteral("two-renames")));
    parser.process(app);

    Installer installer;
    installer.places = {parser.value(QStringLiteral("applications")),
                        parser.value(QStringLiteral("packs")),
                        parser.value(QStringLiteral("support")), true};
    if (parser.isSet(QStringLiteral("anchor"))) {
        QFile anchor(parser.value(QStringLiteral("anchor")));
        if (!anchor.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("no anchor"));
            return 1;
        }
        installer.codeCheck.anchor = anchor.readAll();
    }
    installer.hooks.exchange = !parser.isSet(QStringLiteral("two-renames"));
    if (parser.isSet(QStringLiteral("pause"))) {
        const InstallPoint pause = points.value(parser.value(QStringLiteral("pause")));
        const QString name = parser.value(QStringLiteral("pause"));
        installer.hooks.reached = [pause, name](InstallPoint point) {
            if (point == pause) {
                say(QStringLiteral("paused ") + name);
                std::string line;
                std::getline(std::cin, line);
            }
        };
    }

    CatalogItem item;
    item.id = parser.value(QStringLiteral("id"));
    item.name = parser.value(QStringLiteral("name"));
    item.version = parser.value(QStringLiteral("version"));
    item.build = parser.value(QStringLiteral("build")).toLongLong();
    const bool isApp = parser.value(QStringLiteral("kind")) == QLatin1String("app");
    item.kind = isApp ? CatalogItem::Kind::app : CatalogItem::Kind::pack;
    if (isApp) {
        item.parts = QList<AppPart>{
            {parser.value(QStringLiteral("part")), parser.value(QStringLiteral("bundle-id"))}};
    }
    if (parser.isSet(QStringLiteral("folder"))) {
        item.folder = parser.value(QStringLiteral("folder"));
    }

    // Held as an install run holds its download, so that recovery leaves it alone.
    const int held = ::open(QFile::encodeName(parser.value(QStringLiteral("zip"))).constData(),
                            O_RDONLY | O_CLOEXEC);
    if (held < 0 || ::flock(held, LOCK_EX) != 0) {
        say(QStringLiteral("no download"));
        return 1;
    }
    try {
        std::optional<InstallLock> lock = InstallLock::tryTake(installer.places.support);
        if (!lock) {
            say(QStringLiteral("waiting"));
            lock = InstallLock::take(installer.places.support);
        }
        Recovery::recover(Recovery::stagingPlaces(installer.places, std::nullopt), QDir::tempPath(),
                          *lock);
        if (isApp) {
            installer.installApp(item, parser.value(QStringLiteral("zip")));
        } else {
            installer.installPack(item, parser.value(QStringLiteral("zip")));
        }
    } catch (const InstallError& error) {
        say(error.errorDescription());
        return 1;
    } catch (const SystemError& error) {
        say(error.message());
        return 1;
    }
    say(QStringLiteral("installed"));
    return 0;
}
