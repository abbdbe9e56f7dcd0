/*
 * Builds a signed catalog and an installation that matches it. The constructor serves the JSON and
 * its signature from the local server, then creates bundles, pack folders and records under
 * `root`; options() points a rack at the server and at a chosen set of folders. Both sides take
 * their names from the same small helpers, so the installed items match the catalog entries.
 */
#include "InstalledCatalog.h"

#include <BundleFixture.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <installer/Installer.h>
#include <installer/systemtools/PluginRegistry.h>

namespace {

constexpr int productCount = InstalledCatalog::productCount;

QString appName(int n) {
    return QStringLiteral("Product %1.app").arg(n);
}
QString appID(int n) {
    return QStringLiteral("com.velkaroaudio.product%1").arg(n);
}
// Used as the catalog id and as the key of the install record, so the two agree: product 7 has
// product7-pack0 and product7-pack1.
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
        // Two packs for each product, as in installAll(); with 300 products that makes 600 packs.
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
    Places places{root + QStringLiteral("/Applications"), root + QStringLiteral("/Packs"),
                  root + QStringLiteral("/Support")};
    const Installer installer{places};
    Installer::Records records;
    for (int n = 0; n < productCount; ++n) {
        // Version 1.0 and build 1 repeat the catalog's values; raising them in catalogJson() alone
        // would leave the installed apps behind the catalog.
        BundleFixture::App app;
        app.info = {
            .identifier = appID(n), .version = QStringLiteral("1.0"), .build = QStringLiteral("1")};
        app.plugins = {{.name = QStringLiteral("Plugin"),
                        .info = {.identifier = appID(n) + QStringLiteral(".au")}}};
        // makeApp() runs first, as the argument, so the bundle is made before its plugins are
        // registered.
        PluginRegistry::addPluginsOf(
            BundleFixture::makeApp(QDir(places.applications).filePath(appName(n)), app));
        // Each pack gets both a folder and a record; the records are collected here and saved once
        // after the loop.
        for (int e = 0; e < 2; ++e) {
            QDir(places.packs).mkpath(packFolder(n, e));
            records.insert(packID(n, e), {QStringLiteral("1.0"), 1});
        }
    }
    installer.saveRecords(records);
    return places;
}

} // namespace

InstalledCatalog::InstalledCatalog() {
    // Set before installAll(), which registers plugins in a list kept under this folder. The
    // variable changes for the whole process.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    // One copy is both served and signed, so the signature covers exactly the bytes sent.
    const QByteArray json = catalogJson();
    server.route(QStringLiteral("/catalog.json"), LocalHttpServer::Reply::ok(json));
    server.route(QStringLiteral("/catalog.sig"),
                 LocalHttpServer::Reply::ok(signer.signatureFile(json)));
    installed = installAll(root.filePath(QStringLiteral("installed")));
    // These paths are only named here, not created.
    const QString none = root.filePath(QStringLiteral("empty"));
    empty = {none + QStringLiteral("/Applications"), none + QStringLiteral("/Packs"),
             none + QStringLiteral("/Support")};
}

RackOptions InstalledCatalog::options(const Places& places) const {
    RackOptions options;
    // The URL leads to this object's own server, so the InstalledCatalog must stay alive while a
    // rack refreshes with these options.
    options.catalogURL = server.url(QStringLiteral("/catalog.json"));
    options.publicKey = signer.publicKey();
    options.installer.places = places;
    options.runningBundle = std::nullopt;
    options.openHost = [] { return std::optional<QString>(); };
    return options;
}
