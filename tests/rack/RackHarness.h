#pragma once

#include <CatalogSigning.h>
#include <LocalHttpServer.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <platform/desktop/Desktop.h>
#include <rack/Rack.h>
#include <rack/run/VolumeSpare.h>

// A desktop that only writes down what it was asked to do.
class WatchedDesktop final : public Desktop {
public:
    QStringList relaunched;
    QStringList applications;
    QList<QUrl> addresses;
    QStringList revealed;
    // Whether a relaunch is set off; when not, the program goes on.
    bool relaunchStarts = true;

    bool relaunch(const QString& bundle) override {
        relaunched.append(bundle);
        return relaunchStarts;
    }
    void openApplication(const QString& bundle) override { applications.append(bundle); }
    void openURL(const QUrl& url) override { addresses.append(url); }
    void reveal(const QString& path) override { revealed.append(path); }
};

// Everything a rack test stands on: pretend install folders and a private temporary folder
// in one test folder, a local server for the signed catalog and the archives, a signing key,
// and the free space, host answer and running bundle the rack sees.
class RackHarness {
public:
    // Over tls the server's authority is added to the roots every later connection trusts.
    explicit RackHarness(LocalHttpServer::Transport transport = LocalHttpServer::plain);

    QTemporaryDir temp;
    LocalHttpServer server;
    CatalogSigning signer;
    std::shared_ptr<WatchedDesktop> desktop = std::make_shared<WatchedDesktop>();
    // Free bytes reported for any path on the Mac's own disk; none means the measurement fails.
    std::optional<std::int64_t> spare = std::int64_t(1) << 40;
    // Other disks: a path at or below a key is on that volume.
    QMap<QString, VolumeSpare::Volume> volumes;
    QStringList spareAskedFor;
    std::optional<QString> host;
    int hostChecks = 0;
    std::optional<QString> runningBundle;

    Places places() const;
    QString tempFolder() const;
    QUrl catalogURL() const { return server.url(QStringLiteral("/ostrel/catalog.json")); }
    RackOptions options();

    // Serves `document` as catalog.json with a valid catalog.sig beside it.
    void serveCatalog(const QJsonObject& document);
    // Makes a pack archive holding one folder, serves it at /files/<id>.zip and returns the
    // catalog entry that names it.
    QJsonObject pack(const QString& id, const QString& version = QStringLiteral("1.0"),
                     qint64 build = 1);
    // A catalog entry for an app that the pretend applications folder does not hold.
    static QJsonObject missingApp(const QString& id);
    // Writes an install record and the pack's folder, as if `version` had been installed.
    void installedPack(const QString& id, const QString& version, qint64 build);

    // The downloaded archives left in the private temporary folder.
    QStringList leftovers() const;
};

// A catalog document listing `products`.
QJsonObject catalogOf(const QJsonArray& products);
// The catalog entry `item` announcing an archive of `size` bytes.
QJsonObject withSize(QJsonObject item, qint64 size);

// Whether the pack archive `RackHarness::pack` makes for `id` has been installed.
bool packInstalled(const RackHarness& harness, const QString& id);

// `size` bytes that look random, the same for the same `seed`.
QByteArray randomBytes(qsizetype size, quint32 seed);

// The rack's phase as one value, and its notice (none while there is none), so that a test
// compares each whole.
Rack::Phase phaseOf(const Rack& rack);
std::optional<Rack::Notice> noticeOf(const Rack& rack);

// Calls refresh() and waits until the rack has left the loading phase.
bool refreshed(Rack& rack);
// Waits until a run has begun, if it has not yet, and ended (the phase left working and the
// following refresh settled).
bool runEnded(Rack& rack);
