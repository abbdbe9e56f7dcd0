#include "RackHarness.h"

#include <ContentEncoding.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <ZipFixture.h>
#include <rack/refresh/CatalogFreshness.h>

using namespace Qt::StringLiterals;

namespace {

using TestFiles::contents;

const QString cantReach =
    u"Ostrel can't reach the product list. Check your internet and try again."_s;
const QString expiredList = CatalogFreshness::refusalText(CatalogFreshness::Verdict::expired);
const QString olderList = CatalogFreshness::refusalText(CatalogFreshness::Verdict::rolledBack);
const QString damaged = u"hostile arrived damaged, so it wasn't installed. Try again."_s;
const QString cantDownload =
    u"hostile couldn't be downloaded. Check your internet and try again."_s;

// The clock the rack is given, and when the catalog it accepts first was published.
constexpr std::int64_t now = 1'800'000'000;
constexpr std::int64_t firstPublished = 1'700'000'000;

// Every file below `folder` with its content, so a test can tell that nothing in it moved.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), contents(path));
    }
    return files;
}

} // namespace

// What a hostile or broken server can try against the catalog and the archives, each over
// real HTTPS: sending without end, more than announced, too slowly, or a validly signed list
// that is older or stale. Every row ends with the user's sentence, no download left in the
// temporary folder, and the installed items and records as they were.
class HostileServerTest : public QObject {
    Q_OBJECT

private slots:
    void refusesAndLeavesEverythingAsItWas_data();
    void refusesAndLeavesEverythingAsItWas();
};

void HostileServerTest::refusesAndLeavesEverythingAsItWas_data() {
    QTest::addColumn<QString>("attack");
    // The notice of an install run, or the offline text of a refresh; empty: accepted.
    QTest::addColumn<QString>("expected");

    QTest::addRow("archive without a length and without end") << u"endless"_s << damaged;
    QTest::addRow("archive longer than its size behind an honest smaller length")
        << u"longerThanAnnounced"_s << damaged;
    QTest::addRow("archive announcing more than its size") << u"announcedTooLong"_s << damaged;
    QTest::addRow("compressed archive that inflates past its size") << u"compressed"_s << damaged;
    QTest::addRow("archive dripping one byte a second") << u"drip"_s << cantDownload;
    QTest::addRow("catalog.json without end") << u"endlessCatalog"_s << cantReach;
    QTest::addRow("catalog.sig without end") << u"endlessSignature"_s << cantReach;
    QTest::addRow("catalog.json dripping one byte a second") << u"dripCatalog"_s << cantReach;
    QTest::addRow("catalog.json pulsing above the rate rule without end")
        << u"pulseCatalog"_s << cantReach;
    QTest::addRow("catalog.sig pulsing above the rate rule without end")
        << u"pulseSignature"_s << cantReach;
    QTest::addRow("older catalog after a newer one") << u"older"_s << olderList;
    QTest::addRow("catalog without published after one with it") << u"unpublished"_s << olderList;
    QTest::addRow("expired catalog") << u"expired"_s << expiredList;
    QTest::addRow("catalog stamped far ahead, then a newer normal one")
        << u"farAheadThenNewer"_s << QString();
    QTest::addRow("catalog stamped far ahead, then an older one")
        << u"farAheadThenOlder"_s << olderList;
    QTest::addRow("the same catalog twice") << u"same"_s << QString();
    QTest::addRow("a newer catalog") << u"newer"_s << QString();
    // Servers that keep a file compressed send it encoded although identity was asked for:
    // the signature is over the decoded bytes, and the bounds count them too.
    QTest::addRow("a newer catalog.json sent gzip-encoded") << u"gzipCatalog"_s << QString();
    QTest::addRow("catalog.sig sent gzip-encoded") << u"gzipSignature"_s << QString();
    QTest::addRow("a newer catalog.json sent deflate-encoded") << u"deflateCatalog"_s << QString();
    QTest::addRow("catalog.json a gzip bomb past 16 MiB") << u"gzipBombCatalog"_s << cantReach;
    QTest::addRow("catalog.sig a gzip bomb past 4 KiB") << u"gzipBombSignature"_s << cantReach;
    QTest::addRow("catalog.json a gzip body cut short") << u"gzipCutCatalog"_s << cantReach;
    QTest::addRow("catalog.json in an encoding that cannot be undone")
        << u"brotliCatalog"_s << cantReach;
    QTest::addRow("archive a gzip bomb past its size") << u"gzipBombArchive"_s << damaged;
}

void HostileServerTest::refusesAndLeavesEverythingAsItWas() {
    QFETCH(QString, attack);
    QFETCH(QString, expected);

    RackHarness harness(LocalHttpServer::tls);
    QVERIFY2(harness.server.isListening(), qPrintable(harness.server.problem()));

    // One pack installed and up to date, and one the run would download.
    harness.installedPack(u"kept"_s, u"1.0"_s, 1);
    const QJsonObject kept = harness.pack(u"kept"_s);
    const QString archivePath = harness.temp.filePath(u"hostile.zip"_s);
    QVERIFY(ZipFixture()
                .folder(u"hostile"_s)
                .file(u"hostile/noise.wav"_s, randomBytes(64 * 1024, 7))
                .write(archivePath));
    const QByteArray archive = contents(archivePath);
    const qint64 size = archive.size();
    const QString archiveRoute = u"/files/hostile.zip"_s;
    const QJsonObject hostile{
        {u"id"_s, u"hostile"_s},
        {u"name"_s, u"hostile"_s},
        {u"kind"_s, u"pack"_s},
        {u"summary"_s, u"A pack"_s},
        {u"version"_s, u"1.0"_s},
        {u"build"_s, 1},
        {u"file"_s,
         QJsonObject{
             {u"url"_s, harness.server.url(archiveRoute).toString()},
             {u"sha256"_s,
              QString::fromLatin1(
                  QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex())},
             {u"size"_s, size},
         }},
    };
    const auto catalog = [&](std::optional<std::int64_t> published,
                             std::optional<std::int64_t> expires = {}) {
        QJsonObject document{{u"products"_s, QJsonArray{kept, hostile}}};
        if (published) {
            document.insert(u"published"_s, qint64(*published));
        }
        if (expires) {
            document.insert(u"expires"_s, qint64(*expires));
        }
        return document;
    };

    RackOptions options = harness.options();
    options.now = [] { return now; };
    if (attack.startsWith(u"drip"_s)) {
        // A window short enough for a test; the idle limit stays long, as a trickle never
        // lets it run out.
        options.slowWindow = std::chrono::seconds(3);
    }
    if (attack.startsWith(u"pulse"_s)) {
        // Two minutes in the program. The pulses keep far above the rate rule and stay
        // below the size limits for longer than the wait for the refresh: only the deadline
        // can end them in time.
        options.catalogDeadline = std::chrono::seconds(3);
        options.slowBytesPerSecond = 8;
    }
    Rack rack(options);
    harness.serveCatalog(catalog(firstPublished, now + 3600));
    QVERIFY(refreshed(rack));
    QCOMPARE(phaseOf(rack), Rack::Phase::ready());
    QCOMPARE(CatalogFreshness::highestAccepted(harness.places().support, now), firstPublished);
    const QList<RackItem> rows = rack.items();
    QCOMPARE(rack.ticked(), QSet<QString>{u"hostile"_s});
    const QMap<QString, QByteArray> installedBefore = snapshot(harness.temp.filePath(u"Music"_s));
    const QByteArray recordsBefore =
        contents(QDir(harness.places().support).filePath(u"installed.json"_s));
    QVERIFY(!recordsBefore.isEmpty());

    const auto serveCatalogFile = [&](const QString& name, const LocalHttpServer::Reply& reply) {
        harness.server.route(u"/ostrel/"_s + name, reply);
    };
    using Reply = LocalHttpServer::Reply;
    bool runs = false;
    std::int64_t highestAfter = firstPublished;
    if (attack == u"endless") {
        harness.server.route(archiveRoute, Reply::ok({}).withoutEnd());
        runs = true;
    } else if (attack == u"longerThanAnnounced") {
        harness.server.route(archiveRoute,
                             Reply::ok(archive + randomBytes(size, 7)).announcing(size / 2));
        runs = true;
    } else if (attack == u"announcedTooLong") {
        harness.server.route(archiveRoute, Reply::ok(archive + "!"));
        runs = true;
    } else if (attack == u"compressed") {
        // Deflate is zlib's format; qCompress puts four bytes of length before it.
        const QByteArray deflated = qCompress(QByteArray(8 * 1024 * 1024, 'a'), 9).mid(4);
        QVERIFY(deflated.size() < size);
        harness.server.route(archiveRoute,
                             Reply::ok(deflated).withHeader("Content-Encoding: deflate"));
        runs = true;
    } else if (attack == u"drip") {
        harness.server.route(archiveRoute, Reply::ok(archive).drippingEvery(1000));
        runs = true;
    } else if (attack == u"endlessCatalog") {
        serveCatalogFile(u"catalog.json"_s, Reply::ok("{\"products\": [").withoutEnd());
    } else if (attack == u"endlessSignature") {
        serveCatalogFile(u"catalog.sig"_s, Reply::ok({}).withoutEnd());
    } else if (attack == u"dripCatalog") {
        const QByteArray json = QJsonDocument(catalog(firstPublished)).toJson();
        serveCatalogFile(u"catalog.json"_s, Reply::ok(json).drippingEvery(1000));
    } else if (attack == u"pulseCatalog") {
        serveCatalogFile(u"catalog.json"_s,
                         Reply::ok("{\"products\": [").withoutEnd().pulsing(2048, 200));
    } else if (attack == u"pulseSignature") {
        serveCatalogFile(u"catalog.sig"_s, Reply::ok({}).withoutEnd().pulsing(16, 200));
    } else if (attack == u"older") {
        harness.serveCatalog(catalog(firstPublished - 1));
    } else if (attack == u"unpublished") {
        harness.serveCatalog(catalog(std::nullopt));
    } else if (attack == u"expired") {
        harness.serveCatalog(catalog(firstPublished + 1, now - 1));
    } else if (attack.startsWith(u"farAhead"_s)) {
        // A maker's clock a year fast: the list is used, but its stamp is not kept, or every
        // honest list after it would be refused until then.
        harness.serveCatalog(catalog(now + 365 * 24 * 3600));
        QVERIFY(refreshed(rack));
        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        QCOMPARE(CatalogFreshness::highestAccepted(harness.places().support, now), firstPublished);
        if (attack == u"farAheadThenNewer") {
            harness.serveCatalog(catalog(now - 60));
            highestAfter = now - 60;
        } else {
            harness.serveCatalog(catalog(firstPublished - 1));
        }
    } else if (attack == u"same") {
        // Served again byte for byte: the refresh above already fetched exactly these routes.
    } else if (attack == u"newer") {
        harness.serveCatalog(catalog(firstPublished + 1));
        highestAfter = firstPublished + 1;
    } else if (attack == u"gzipCatalog" || attack == u"deflateCatalog") {
        const QByteArray json = QJsonDocument(catalog(firstPublished + 1)).toJson();
        harness.serveCatalog(catalog(firstPublished + 1));
        const bool gzip = attack == u"gzipCatalog";
        serveCatalogFile(
            u"catalog.json"_s,
            Reply::ok(gzip ? ContentEncoding::gzip(json) : ContentEncoding::zlibDeflate(json))
                .withHeader(gzip ? "Content-Encoding: gzip" : "Content-Encoding: deflate"));
        highestAfter = firstPublished + 1;
    } else if (attack == u"gzipSignature") {
        // The catalog already accepted, with its signature now sent encoded.
        const QByteArray json = QJsonDocument(catalog(firstPublished, now + 3600)).toJson();
        serveCatalogFile(u"catalog.sig"_s,
                         Reply::ok(ContentEncoding::gzip(harness.signer.signatureFile(json)))
                             .withHeader("Content-Encoding: gzip"));
    } else if (attack == u"gzipBombCatalog") {
        // A newer catalog, validly signed, that white space takes past the bound: only the
        // bound keeps it out.
        const QByteArray json =
            QJsonDocument(catalog(firstPublished + 1)).toJson() + QByteArray(17 * 1024 * 1024, ' ');
        const QByteArray bomb = ContentEncoding::gzip(json);
        QVERIFY(bomb.size() < 64 * 1024);
        serveCatalogFile(u"catalog.json"_s, Reply::ok(bomb).withHeader("Content-Encoding: gzip"));
        serveCatalogFile(u"catalog.sig"_s, Reply::ok(harness.signer.signatureFile(json)));
    } else if (attack == u"gzipBombSignature") {
        // The valid signature of the catalog already accepted, taken past the bound by line
        // breaks, which the signature's reader would otherwise cut off.
        const QByteArray json = QJsonDocument(catalog(firstPublished, now + 3600)).toJson();
        const QByteArray bomb = ContentEncoding::gzip(harness.signer.signatureFile(json) +
                                                      QByteArray(1024 * 1024, '\n'));
        QVERIFY(bomb.size() < 4 * 1024);
        serveCatalogFile(u"catalog.sig"_s, Reply::ok(bomb).withHeader("Content-Encoding: gzip"));
    } else if (attack == u"gzipCutCatalog") {
        const QByteArray json = QJsonDocument(catalog(firstPublished + 1)).toJson();
        harness.serveCatalog(catalog(firstPublished + 1));
        const QByteArray gzip = ContentEncoding::gzip(json);
        serveCatalogFile(
            u"catalog.json"_s,
            Reply::ok(gzip.left(gzip.size() - 8)).withHeader("Content-Encoding: gzip"));
    } else if (attack == u"brotliCatalog") {
        harness.serveCatalog(catalog(firstPublished + 1));
        const QByteArray json = QJsonDocument(catalog(firstPublished + 1)).toJson();
        serveCatalogFile(u"catalog.json"_s, Reply::ok(json).withHeader("Content-Encoding: br"));
    } else if (attack == u"gzipBombArchive") {
        const QByteArray bomb = ContentEncoding::gzip(QByteArray(32 * 1024 * 1024, 'a'));
        QVERIFY(bomb.size() < size);
        harness.server.route(archiveRoute, Reply::ok(bomb).withHeader("Content-Encoding: gzip"));
        runs = true;
    }

    if (runs) {
        double mostProgress = 0;
        QObject::connect(&rack, &Rack::progressChanged, &rack,
                         [&] { mostProgress = std::max(mostProgress, rack.progress()); });
        rack.start();
        QVERIFY(runEnded(rack));
        QCOMPARE(noticeOf(rack), (Rack::Notice{u"NOT FINISHED"_s, expected}));
        if (attack == u"announcedTooLong") {
            QCOMPARE(mostProgress, 0.0); // refused before a byte was written
        }
        // The archive was asked for as stored, so the limit counts the bytes the server holds.
        for (qsizetype i = 0; i < harness.server.requests().size(); ++i) {
            if (harness.server.requests()[i] == archiveRoute) {
                QVERIFY(harness.server.heads()[i].contains("Accept-Encoding: identity\r\n"));
            }
        }
        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
    } else {
        QVERIFY(refreshed(rack));
        QCOMPARE(phaseOf(rack),
                 expected.isEmpty() ? Rack::Phase::ready() : Rack::Phase::offline(expected));
        QVERIFY(!rack.hasNotice());
    }

    QCOMPARE(rack.items(), rows);
    QCOMPARE(harness.leftovers(), QStringList());
    QCOMPARE(snapshot(harness.temp.filePath(u"Music"_s)), installedBefore);
    QCOMPARE(contents(QDir(harness.places().support).filePath(u"installed.json"_s)), recordsBefore);
    QCOMPARE(CatalogFreshness::highestAccepted(harness.places().support, now), highestAfter);
}

OSTREL_TEST_GUILESS_MAIN(HostileServerTest)
#include "HostileServerTest.moc"
