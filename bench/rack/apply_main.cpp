// Applying a large catalog: 300 installed apps, each carrying one plugin and two installed
// pack expansions, served from 127.0.0.1 and refreshed into a rack. Three figures:
//   with_plugin_question  the real places: every installed app's plugin identifier is put
//                         to the registry stand-in (one tool run per identifier).
//                         Target: under 1500 ms.
//   pretend_places        the same folders as a practice run, which leaves the registry
//                         alone. Target: under 100 ms.
//   nothing_installed     empty folders: what fetching, checking the signature and reading
//                         the catalog cost on their own, to subtract from the two above.
#include <BundleFixture.h>
#include <CatalogSigning.h>
#include <LocalHttpServer.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <rack/Rack.h>

namespace {

constexpr int productCount = 300;

QString appName(int n) {
    return QStringLiteral("Product %1.app").arg(n);
}
QString appID(int n) {
    return QStringLiteral("com.velkaroaudio.product%1").arg(n);
}
QString packID(int n, int e) {
    return QStringLiteral("product%1-pack%2").arg(n).arg(e);
}
QString packFolder(int n, int e) {
    return QStringLiteral("Product %1 Pack %2").arg(n).arg(e);
}

QJsonObject file(const QString& name) {
    return {{QStringLiteral("url"), QStringLiteral("https://downloads.velkaroaudio.com/") + name},
            {QStringLiteral("sha256"), QString(64, QLatin1Char('0'))},
            {QStringLiteral("size"), 1000000}};
}

QByteArray catalogJson() {
    QJsonArray products;
    for (int n = 0; n < productCount; ++n) {
        QJsonArray expansions;
        for (int e = 0; e < 2; ++e) {
            expansions.append(
                QJsonObject{{QStringLiteral("id"), packID(n, e)},
                            {QStringLiteral("name"), packFolder(n, e)},
                            {QStringLiteral("kind"), QStringLiteral("pack")},
                            {QStringLiteral("summary"), QStringLiteral("Sounds.")},
                            {QStringLiteral("version"), QStringLiteral("1.0")},
                            {QStringLiteral("build"), 1},
                            {QStringLiteral("file"), file(packID(n, e) + QStringLiteral(".zip"))},
                            {QStringLiteral("folder"), packFolder(n, e)}});
        }
        products.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("product%1").arg(n)},
                        {QStringLiteral("name"), QStringLiteral("Product %1").arg(n)},
                        {QStringLiteral("kind"), QStringLiteral("app")},
                        {QStringLiteral("summary"), QStringLiteral("An instrument.")},
                        {QStringLiteral("version"), QStringLiteral("1.0")},
                        {QStringLiteral("build"), 1},
                        {QStringLiteral("file"), file(appID(n) + QStringLiteral(".zip"))},
                        {QStringLiteral("appName"), appName(n)},
                        {QStringLiteral("bundleID"), appID(n)},
                        {QStringLiteral("expansions"), expansions}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("products"), products}}).toJson();
}

// The installed side: every app up to date with its plugin registered, every pack recorded.
Places installAll(const QString& root) {
    const Places places{root + QStringLiteral("/Applications"), root + QStringLiteral("/Packs"),
                        root + QStringLiteral("/Support")};
    const Installer installer{places};
    Installer::Records records;
    for (int n = 0; n < productCount; ++n) {
        BundleFixture::App app;
        app.info = {
            .identifier = appID(n), .version = QStringLiteral("1.0"), .build = QStringLiteral("1")};
        app.plugins = {{.name = QStringLiteral("Plugin"),
                        .info = {.identifier = appID(n) + QStringLiteral(".au")}}};
        Installer::tellMacAboutPlugins(
            BundleFixture::makeApp(QDir(places.applications).filePath(appName(n)), app));
        for (int e = 0; e < 2; ++e) {
            QDir(places.packs).mkpath(packFolder(n, e));
            records.insert(packID(n, e), {QStringLiteral("1.0"), 1});
        }
    }
    installer.saveRecords(records);
    return places;
}

struct Stage {
    QTemporaryDir root;
    LocalHttpServer server;
    CatalogSigning signer;
    Places installed;
    Places empty;

    Stage() {
        // The registry stand-ins keep their lists under the user's data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
        const QByteArray json = catalogJson();
        server.route(QStringLiteral("/catalog.json"), LocalHttpServer::Reply::ok(json));
        server.route(QStringLiteral("/catalog.sig"),
                     LocalHttpServer::Reply::ok(signer.signatureFile(json)));
        installed = installAll(root.filePath(QStringLiteral("installed")));
        const QString none = root.filePath(QStringLiteral("empty"));
        empty = {none + QStringLiteral("/Applications"), none + QStringLiteral("/Packs"),
                 none + QStringLiteral("/Support")};
    }

    // The one stage of this run, made in main() once the application object exists.
    static Stage*& current() {
        static Stage* stage = nullptr;
        return stage;
    }
    static Stage& shared() { return *current(); }
};

// Refreshes a fresh rack over these places and returns how many rows read as up to date.
int refreshOnce(const Places& places) {
    Stage& stage = Stage::shared();
    RackOptions options;
    options.catalogURL = stage.server.url(QStringLiteral("/catalog.json"));
    options.publicKey = stage.signer.publicKey();
    options.installer.places = places;
    options.runningBundle = std::nullopt;
    Rack rack(options);
    QEventLoop loop;
    QObject::connect(&rack, &Rack::phaseChanged, &loop, [&] {
        if (rack.phase().kind != Rack::Loading) {
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    rack.refresh();
    loop.exec();
    int current = 0;
    for (const RackItem& row : rack.items()) {
        current += row.status.kind() == ItemStatus::Case::upToDate ? 1 : 0;
    }
    return current;
}

void run(benchmark::State& state, const Places& places, int expectedCurrent) {
    for (auto _ : state) {
        const int current = refreshOnce(places);
        if (current != expectedCurrent) {
            state.SkipWithError("the rows did not read as expected");
            break;
        }
    }
}

void with_plugin_question(benchmark::State& state) {
    run(state, Stage::shared().installed, productCount);
}

void pretend_places(benchmark::State& state) {
    Places places = Stage::shared().installed;
    places.isPretend = true;
    run(state, places, productCount);
}

void nothing_installed(benchmark::State& state) {
    run(state, Stage::shared().empty, 0);
}

} // namespace

BENCHMARK(with_plugin_question)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(pretend_places)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(nothing_installed)->Unit(benchmark::kMillisecond)->MinTime(1);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Stage stage;
    Stage::current() = &stage;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
