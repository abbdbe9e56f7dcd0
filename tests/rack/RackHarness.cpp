/*
 * Builds the surroundings that rack tests share. One temporary folder holds the pretend install
 * folders and the downloads, a local server hands out the catalog, its signature and the pack
 * archives, and options() ties both to a Rack. A test makes catalog entries, passes them to
 * serveCatalog(), builds the Rack and then waits with refreshed() or runEnded(). The free
 * functions read back the rack's state and the files on disk, or prepare test data.
 */
#include "RackHarness.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <ZipFixture.h>
#include <installer/Installer.h>
#include <platform/process/TlsTrust.h>

RackHarness::RackHarness(LocalHttpServer::Transport transport) : server(transport) {
    if (transport == LocalHttpServer::tls) {
        TlsTrust::addRoots(server.authorityPem());
    }
    // The folder has to exist before TMPDIR names it. Environment variables belong to the whole
    // process, so with two harnesses alive the later one decides for both.
    QDir(temp.path()).mkpath(QStringLiteral("tmp"));
    // Downloads land in the temporary folder; each test gets one of its own.
    qputenv("TMPDIR", QFile::encodeName(tempFolder()));
    // A pack folder that goes to the Trash goes to this test's, never the real user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("data"))));
}

QString RackHarness::tempFolder() const {
    return temp.filePath(QStringLiteral("tmp"));
}

Places RackHarness::places() const {
    Places places;
    places.applications = temp.filePath(QStringLiteral("Applications"));
    places.packs = temp.filePath(QStringLiteral("Music/Packs"));
    places.support = temp.filePath(QStringLiteral("Support/Velkaro Ostrel"));
    places.isPretend = true;
    return places;
}

// The catalog address, key, places, runningBundle and desktop pointer are taken now, so changing
// those fields later does not reach options already made. The two callbacks hold `this` and read
// spare, volumes and host at each call, so a test may change these midway, and the harness must
// outlive the Rack.
RackOptions RackHarness::options() {
    RackOptions options;
    options.catalogURL = catalogURL();
    options.publicKey = signer.publicKey();
    options.installer.places = places();
    options.runningBundle = runningBundle;
    options.volumeSpare = [this](const QString& path) -> std::optional<VolumeSpare::Volume> {
        spareAskedFor.append(path);
        for (auto volume = volumes.cbegin(); volume != volumes.cend(); ++volume) {
            // The slash keeps /Volumes/AB from counting as part of /Volumes/A. QMap goes through
            // its keys in ascending order, so of two nested keys the shorter, outer one wins.
            if (path == volume.key() || path.startsWith(volume.key() + QLatin1Char('/'))) {
                return volume.value();
            }
        }
        if (!spare) {
            return std::nullopt;
        }
        return VolumeSpare::Volume{QStringLiteral("/"), QString(), *spare};
    };
    options.openHost = [this] {
        ++hostChecks;
        return host;
    };
    options.desktop = desktop;
    return options;
}

void RackHarness::serveCatalog(const QJsonObject& document) {
    // One array is both served and signed, because a signature covers exact bytes, not what the
    // JSON means.
    const QByteArray json = QJsonDocument(document).toJson();
    server.route(QStringLiteral("/ostrel/catalog.json"), LocalHttpServer::Reply::ok(json));
    server.route(QStringLiteral("/ostrel/catalog.sig"),
                 LocalHttpServer::Reply::ok(signer.signatureFile(json)));
}

QJsonObject RackHarness::pack(const QString& id, const QString& version, qint64 build) {
    const QString zipPath = temp.filePath(id + QStringLiteral(".zip"));
    ZipFixture zip;
    zip.folder(id).file(id + QStringLiteral("/sounds.txt"), "sounds of " + id.toUtf8());
    zip.write(zipPath);
    // The hash and size are taken from the finished archive as read back from disk, the same bytes
    // the server sends, so the entry fits the download.
    QFile file(zipPath);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const QString path = QStringLiteral("/files/") + id + QStringLiteral(".zip");
    server.route(path, LocalHttpServer::Reply::ok(bytes));
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), id},
        {QStringLiteral("kind"), QStringLiteral("pack")},
        {QStringLiteral("summary"), QStringLiteral("A pack")},
        {QStringLiteral("version"), version},
        {QStringLiteral("build"), build},
        {QStringLiteral("file"),
         QJsonObject{
             {QStringLiteral("url"), server.url(path).toString()},
             {QStringLiteral("sha256"),
              QString::fromLatin1(
                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
             {QStringLiteral("size"), bytes.size()},
         }},
    };
}

QJsonObject RackHarness::missingApp(const QString& id) {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), id},
        {QStringLiteral("kind"), QStringLiteral("app")},
        {QStringLiteral("summary"), QStringLiteral("An app")},
        {QStringLiteral("version"), QStringLiteral("2.0")},
        {QStringLiteral("build"), 20},
        {QStringLiteral("file"),
         QJsonObject{{QStringLiteral("url"), QStringLiteral("https://example.invalid/a.zip")},
                     {QStringLiteral("sha256"), QString(64, QLatin1Char('0'))},
                     {QStringLiteral("size"), 1000}}},
    };
}

void RackHarness::installedPack(const QString& id, const QString& version, qint64 build) {
    Installer installer;
    installer.places = places();
    // The records are read first and saved with the new one added, so several calls add up, and a
    // second call for the same id replaces its record. The pack folder is made without sounds.txt,
    // so this alone does not make packInstalled() true.
    Installer::Records records = installer.records();
    records.insert(id, Installer::Record{version, build});
    QDir().mkpath(installer.places.support);
    installer.saveRecords(records);
    QDir().mkpath(QDir(installer.places.packs).filePath(id));
}

QStringList RackHarness::leftovers() const {
    return QDir(tempFolder()).entryList(QDir::Files);
}

QJsonObject catalogOf(const QJsonArray& products) {
    return QJsonObject{{QStringLiteral("products"), products}};
}

QJsonObject withSize(QJsonObject item, qint64 size) {
    // toObject() gives a copy, so the changed `file` has to be put back. The sha256 stays as it
    // was, so a size other than the real one makes the entry disagree with its archive.
    QJsonObject file = item.value(QStringLiteral("file")).toObject();
    file.insert(QStringLiteral("size"), size);
    item.insert(QStringLiteral("file"), file);
    return item;
}

bool packInstalled(const RackHarness& harness, const QString& id) {
    return QFile::exists(QDir(harness.places().packs).filePath(id + QStringLiteral("/sounds.txt")));
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& byte : bytes) {
        byte = static_cast<char>(generator.generate() & 0xff);
    }
    return bytes;
}

Rack::Phase phaseOf(const Rack& rack) {
    return {rack.phaseKind(), rack.offlineText()};
}

std::optional<Rack::Notice> noticeOf(const Rack& rack) {
    return rack.hasNotice() ? std::optional(rack.notice()) : std::nullopt;
}

bool refreshed(Rack& rack) {
    rack.refresh();
    // The phase is looked at right away, so this counts on it being Loading when refresh()
    // returns. Any other phase ends the wait: true means settled, not succeeded.
    return QTest::qWaitFor([&] { return rack.phaseKind() != Rack::Loading; }, 20000);
}

bool runEnded(Rack& rack) {
    // A run that replaces apps begins only once the host question has been answered, so it
    // may not have begun yet.
    bool begun = rack.phaseKind() == Rack::Working;
    // qWaitFor looks only at intervals, so a short Working phase could pass between two looks; the
    // signal catches it.
    const QMetaObject::Connection watch = QObject::connect(&rack, &Rack::phaseChanged, &rack, [&] {
        begun = begun || rack.phaseKind() == Rack::Working;
    });
    const bool ended = QTest::qWaitFor(
        [&] {
            return begun && rack.phaseKind() != Rack::Working && rack.phaseKind() != Rack::Loading;
        },
        30000);
    // The slot refers to the local `begun`, so it must be cut off before this function returns,
    // also after a timeout.
    QObject::disconnect(watch);
    return ended;
}
