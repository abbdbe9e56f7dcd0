// A refresh against a hostile server, run as separate processes by bench/run-rack-refresh so
// that the server's memory never counts against the refresh:
//   bench_rack_refresh serve   serves 2 GiB of catalog.json that never closes its brackets
//                              (and a signature beside it) and prints the port
//   bench_rack_refresh refresh URL
//                              refreshes a rack from URL and prints "peak-rss-bytes phase"
// Target: peak resident memory of the refresh under 80 MB.

#include "ProcessMemory.h"

#include <LocalHttpServer.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <rack/Rack.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("serve")) {
        LocalHttpServer server;
        constexpr qint64 twoGiB = qint64(2) * 1024 * 1024 * 1024;
        server.route(
            QStringLiteral("/ostrel/catalog.json"),
            LocalHttpServer::Reply::ok("{\"products\": [").withoutEnd().droppingAfter(twoGiB));
        server.route(QStringLiteral("/ostrel/catalog.sig"), LocalHttpServer::Reply::ok("c2ln\n"));
        std::printf("%d\n", server.port());
        std::fflush(stdout);
        return app.exec();
    }
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("refresh")) {
        QTemporaryDir support;
        RackOptions options;
        options.catalogURL = QUrl(arguments.at(2));
        options.installer.places.applications = support.filePath(QStringLiteral("Applications"));
        options.installer.places.packs = support.filePath(QStringLiteral("Packs"));
        options.installer.places.support = support.filePath(QStringLiteral("Support"));
        options.installer.places.isPretend = true;
        Rack rack(options);
        QObject::connect(&rack, &Rack::phaseChanged, &app, [&] {
            if (rack.phaseKind() != Rack::Loading) {
                app.quit();
            }
        });
        rack.refresh();
        app.exec();
        std::printf("%lld %s\n", static_cast<long long>(statusBytes("VmHWM")),
                    qPrintable(rack.offlineText()));
        return rack.phaseKind() == Rack::Offline ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_rack_refresh serve | refresh URL\n");
    return 2;
}
