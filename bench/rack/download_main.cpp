// The download benchmark's two halves, run as separate processes by bench/run-rack-download so
// that the server's memory never counts against the download:
//   bench_rack_download serve FILE   serves FILE at /archive.zip and prints the port
//   bench_rack_download get URL SIZE downloads URL with Download::get, with every check the
//                                    install run makes (SIZE is the catalog's size), and
//                                    prints "seconds bytes peak-growth-bytes sha256", the
//                                    digest being the one taken while the bytes arrived;
//                                    the file is left for the script to remove, as curl's
//                                    is, so that removing it costs neither side

#include "ProcessMemory.h"

#include <LocalHttpServer.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <rack/download/Download.h>

namespace {

QCoro::Task<int> get(QString url, std::int64_t size) {
    const qint64 baseline = statusBytes("VmRSS");
    QElapsedTimer clock;
    clock.start();
    std::int64_t bytes = 0;
    TransferLimits limits;
    limits.maximumBytes = size;
    auto download = Download::get(
        url, [&bytes](std::int64_t written) { bytes = written; }, {}, limits);
    DownloadedFile file;
    try {
        file = co_await std::move(download);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "download failed: %s\n", error.what());
        co_return 1;
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const qint64 growth = statusBytes("VmHWM") - baseline;
    std::printf("%.3f %lld %lld %s\n", seconds, static_cast<long long>(bytes),
                static_cast<long long>(growth), qPrintable(file.sha256));
    co_return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("serve")) {
        LocalHttpServer server;
        server.route(QStringLiteral("/archive.zip"),
                     LocalHttpServer::Reply::streamed(arguments.at(2)));
        std::printf("%d\n", server.port());
        std::fflush(stdout);
        return app.exec();
    }
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("get")) {
        int result = 1;
        auto run = [&]() -> QCoro::Task<> {
            auto task = get(arguments.at(2), arguments.at(3).toLongLong());
            result = co_await std::move(task);
            app.quit();
        };
        auto task = run();
        app.exec();
        return result;
    }
    std::fprintf(stderr, "usage: bench_rack_download serve FILE | get URL SIZE\n");
    return 2;
}
