/*
 * Drives install runs from start() to their end and checks what they leave in the packs folder,
 * the temporary folder, the notice and the server's request counts. A test sets up the harness,
 * serves a catalog, refreshes so that the queue fills, calls start() and waits for the end before
 * it looks. A run takes the queue in order and stops at the first item that fails, keeping what it
 * has installed; the program's own update comes last and ends in a relaunch. Spare room, an open
 * host and the relaunch are answered by the harness, so tests can choose them.
 */
#include "RackHarness.h"

#include <BundleFixture.h>
#include <ContentEncoding.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <TestEntry.h>
#include <TreeSnapshot.h>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <rack/run/CarriedNotes.h>
#include <rack/run/InstallStep.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the item by value, so the caller's object stays without the note. A note already in it
// would be replaced.
QJsonObject withNote(QJsonObject item, const QString& note) {
    item.insert(QStringLiteral("afterInstall"), note);
    return item;
}

} // namespace

class RackRunTest : public QObject {
    Q_OBJECT

private slots:
    // Bass and keys carry notes and drums does not: the notice joins the two in queue order with
    // one blank line between them, and the item without a note leaves no gap.
    void aRunWithNotesEndsAllIn() {
        RackHarness harness;
        harness.serveCatalog(catalogOf(
            {withNote(harness.pack(QStringLiteral("bass")), QStringLiteral("Open Bass.")),
             harness.pack(QStringLiteral("drums")),
             withNote(harness.pack(QStringLiteral("keys")), QStringLiteral("Restart Keys."))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        QList<double> progress;
        // Records the value at each signal, which lets the end of the test judge the whole course
        // and not just the final 0.
        connect(&rack, &Rack::progressChanged, this, [&] { progress.append(rack.progress()); });

        rack.start();
        // Checked without waiting: with packs only there is no host question, so start() has
        // entered the working phase by the time it returns.
        QCOMPARE(phaseOf(rack), Rack::Phase::working());
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack), (Rack::Notice{QStringLiteral("ALL IN"),
                                               QStringLiteral("Open Bass.\n\nRestart Keys.")}));
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
        QVERIFY(packInstalled(harness, QStringLiteral("keys")));
        // The refresh after the run shows everything current, so nothing stays ticked.
        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        QCOMPARE(rack.items().first().status, ItemStatus::upToDate(QStringLiteral("1.0")));
        QVERIFY(rack.ticked().isEmpty());
        QCOMPARE(rack.progress(), 0.0);
        QCOMPARE(rack.message(), QString());
        QCOMPARE(harness.leftovers(), QStringList());
        QCOMPARE(harness.hostChecks, 0); // packs only: no host question

        // Progress climbs to 1.0 and then resets to 0.0, so the last value is left out of the
        // sorted range. A course such as 0.2, 0.6, 1.0, 0.0 passes. Having more than three values
        // also keeps the steps back from end() inside the list.
        QVERIFY(progress.size() > 3);
        QCOMPARE(progress.last(), 0.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end() - 1));
        QVERIFY(qFuzzyCompare(*(progress.end() - 2), 1.0));
    }

    void aRunWithoutNotesShowsNoNotice() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("bass"))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        QStringList messages;
        connect(&rack, &Rack::messageChanged, this, [&] { messages.append(rack.message()); });

        rack.start();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack), std::nullopt);
        // The full list is compared, so a message signalled twice, or one left standing at the
        // end, fails the test.
        QCOMPARE(messages, (QStringList{QStringLiteral("DOWNLOADING BASS"),
                                        QStringLiteral("INSTALLING BASS"), QString()}));
    }

    // Bass is in before drums breaks, and keys is not even asked for: a failure ends the run
    // without undoing the items before it.
    void theSecondOfThreeDownloadsFails() {
        RackHarness harness;
        QJsonObject second = harness.pack(QStringLiteral("drums"));
        // The connection breaks partway through the second archive.
        QFile drums(harness.temp.filePath(QStringLiteral("drums.zip")));
        QVERIFY(drums.open(QIODevice::ReadOnly));
        // The reply holds the real archive but the connection closes after 10 bytes, so this
        // counts as a failed download and not as a damaged archive: the notice speaks of the
        // internet connection.
        harness.server.route(QStringLiteral("/files/drums.zip"),
                             LocalHttpServer::Reply::ok(drums.readAll()).droppingAfter(10));
        harness.serveCatalog(catalogOf(
            {harness.pack(QStringLiteral("bass")), second, harness.pack(QStringLiteral("keys"))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack),
                 (Rack::Notice{QStringLiteral("NOT FINISHED"),
                               QStringLiteral("drums couldn't be downloaded. Check your internet "
                                              "and try again.")}));
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
        QCOMPARE(harness.server.hits(QStringLiteral("/files/keys.zip")), 0);
        // The row has been brought up to date although the run as a whole failed.
        QCOMPARE(rack.items().first().status, ItemStatus::upToDate(QStringLiteral("1.0")));
        QCOMPARE(harness.leftovers(), QStringList());
    }

    // 64 hex digits make a well-formed SHA-256, so the entry itself reads as valid and is turned
    // down only because the archive's digest differs from it.
    void aWrongDigestIsDamaged() {
        RackHarness harness;
        QJsonObject item = harness.pack(QStringLiteral("bass"));
        QJsonObject file = item.value(QStringLiteral("file")).toObject();
        // Letter case does not matter; a different digest does.
        file.insert(QStringLiteral("sha256"), QString(64, QLatin1Char('A')));
        item.insert(QStringLiteral("file"), file);
        harness.serveCatalog(catalogOf({item}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack),
                 (Rack::Notice{QStringLiteral("NOT FINISHED"),
                               QStringLiteral("bass arrived damaged, so it wasn't installed. Try "
                                              "again.")}));
        QVERIFY(!packInstalled(harness, QStringLiteral("bass")));
        QCOMPARE(harness.leftovers(), QStringList());
    }

    // Digests compare without regard to letter case: the catalog gives the right one in capitals,
    // and the archive still installs.
    void anUpperCaseDigestMatches() {
        RackHarness harness;
        QJsonObject item = harness.pack(QStringLiteral("bass"));
        QJsonObject file = item.value(QStringLiteral("file")).toObject();
        file.insert(QStringLiteral("sha256"),
                    file.value(QStringLiteral("sha256")).toString().toUpper());
        item.insert(QStringLiteral("file"), file);
        harness.serveCatalog(catalogOf({item}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack), std::nullopt);
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
    }

    // The archive is checked against the digest taken while it arrived: the decoded bytes
    // that were written, and only those of the download that ended.
    void anArchiveIsJudgedByWhatArrived_data() {
        QTest::addColumn<QString>("served");
        QTest::addColumn<bool>("installs");
        QTest::addRow("sent gzip-encoded, judged decoded") << QStringLiteral("gzip") << true;
        QTest::addRow("one byte changed on the way") << QStringLiteral("changed") << false;
        QTest::addRow("cut off half way, then started again") << QStringLiteral("again") << true;
    }

    // The harness's own archive supplies the right bytes, and each row changes only how the server
    // sends them. The catalog's digest stays that of the plain archive throughout.
    void anArchiveIsJudgedByWhatArrived() {
        QFETCH(QString, served);
        QFETCH(bool, installs);
        RackHarness harness;
        const QJsonObject item = harness.pack(QStringLiteral("bass"));
        QFile zip(harness.temp.filePath(QStringLiteral("bass.zip")));
        QVERIFY(zip.open(QIODevice::ReadOnly));
        const QByteArray bytes = zip.readAll();
        const QString path = QStringLiteral("/files/bass.zip");
        if (served == QLatin1String("gzip")) {
            // The header makes the client decode the body, so the digest must be taken over the
            // decoded bytes to equal the catalog's; taken over the gzip bytes it would differ.
            harness.server.route(path, LocalHttpServer::Reply::ok(ContentEncoding::gzip(bytes))
                                           .withHeader("Content-Encoding: gzip"));
        } else if (served == QLatin1String("changed")) {
            QByteArray changed = bytes;
            // Flipping the lowest bit of the middle byte keeps the size the same, so a check of
            // the length alone would let this archive through.
            changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
            harness.server.route(path, LocalHttpServer::Reply::ok(changed));
        } else {
            harness.server.route(path,
                                 LocalHttpServer::Reply::ok(bytes).droppingAfter(bytes.size() / 2));
        }
        harness.serveCatalog(catalogOf({item}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        // This row needs two runs: the first gets half of the archive and must end as a failed
        // download, the second gets it whole from the new route.
        if (served == QLatin1String("again")) {
            rack.start();
            QVERIFY(runEnded(rack));
            QCOMPARE(noticeOf(rack),
                     (Rack::Notice{QStringLiteral("NOT FINISHED"),
                                   InstallStep::downloadFailed(QStringLiteral("bass"))}));
            // The half that came the first time must not count in the second digest.
            harness.server.route(path, LocalHttpServer::Reply::ok(bytes));
            rack.clearNotice();
            // toggle() flips the tick, so calling it on a pack that is still ticked would take it
            // out of the queue and leave the next run with nothing to do.
            if (!rack.ticked().contains(QStringLiteral("bass"))) {
                rack.toggle(QStringLiteral("bass"));
            }
        }
        rack.start();
        QVERIFY(runEnded(rack));

        if (installs) {
            QCOMPARE(noticeOf(rack), std::nullopt);
        } else {
            QCOMPARE(noticeOf(rack), (Rack::Notice{QStringLiteral("NOT FINISHED"),
                                                   InstallStep::damaged(QStringLiteral("bass"))}));
        }
        QCOMPARE(packInstalled(harness, QStringLiteral("bass")), installs);
        QCOMPARE(harness.leftovers(), QStringList());
    }

    // What is on disk by the time of the check does not decide: an archive that arrived
    // damaged stays damaged even when the right bytes are at its path since.
    void theDigestTakenOnArrivalDecides_data() {
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<bool>("installs");
        QTest::addRow("arrived whole") << QStringLiteral("whole") << true;
        QTest::addRow("arrived damaged, right bytes on disk since")
            << QStringLiteral("damaged") << false;
    }

    // Calls InstallStep::run directly, because at this level a test can hand over a file and an
    // arrival digest that disagree, which a download through the server would not give.
    void theDigestTakenOnArrivalDecides() {
        QFETCH(QString, arrived);
        QFETCH(bool, installs);
        RackHarness harness;
        const QJsonObject entry = harness.pack(QStringLiteral("bass"));
        // value(0) gives a default item when the catalog reads as having no products; the id check
        // that follows catches that before the item is used.
        const CatalogItem item =
            Catalog::read(QJsonDocument(catalogOf({entry})).toJson()).products.value(0);
        QCOMPARE(item.id, QStringLiteral("bass"));
        // The pack's own archive, with the catalog's bytes, stands for the downloaded file.
        const QString zip = harness.temp.filePath(QStringLiteral("bass.zip"));
        // The damaged row takes the digest of other bytes while the right archive lies at the
        // path, so a step that hashed the file on disk again would install it and fail the test.
        const QString digest =
            arrived == QLatin1String("whole")
                ? item.file.sha256
                : QString::fromLatin1(
                      QCryptographicHash::hash("other bytes came", QCryptographicHash::Sha256)
                          .toHex());

        const InstallStep::Outcome outcome =
            InstallStep::run(harness.options().installer, item, DownloadedFile{zip, digest}, {});

        if (installs) {
            QCOMPARE(outcome, InstallStep::Outcome{});
        } else {
            QCOMPARE(outcome.failure, (RackFailure{RackFailure::Kind::install,
                                                   InstallStep::damaged(QStringLiteral("bass"))}));
        }
        QCOMPARE(packInstalled(harness, QStringLiteral("bass")), installs);
    }

    void stopDuringADownload() {
        RackHarness harness;
        // A large archive that stalls part way; the catalog announces its whole size.
        harness.serveCatalog(catalogOf({withSize(harness.pack(QStringLiteral("bass")), 4000000),
                                        harness.pack(QStringLiteral("drums"))}));
        harness.server.route(
            QStringLiteral("/files/bass.zip"),
            LocalHttpServer::Reply::ok(QByteArray(4000000, 'x')).stallingAfter(100000));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();
        // Progress above zero means that bytes have arrived, so the calls below meet a transfer in
        // flight. The reply stalls after 100,000 of 4,000,000 bytes, so it does not finish by
        // itself before stop() is called.
        QTRY_VERIFY(rack.progress() > 0);
        // While working, ticks and refreshes are left alone.
        const QSet<QString> ticks = rack.ticked();
        rack.toggle(QStringLiteral("bass"));
        rack.refresh();
        rack.begin();
        QCOMPARE(rack.ticked(), ticks);
        // Still one request for the archive, and further down one for the catalog: begin() has not
        // started a second run and refresh() has not fetched.
        QCOMPARE(harness.server.hits(QStringLiteral("/files/bass.zip")), 1);
        QCOMPARE(phaseOf(rack), Rack::Phase::working());
        QCOMPARE(harness.server.hits(QStringLiteral("/ostrel/catalog.json")), 1);

        rack.stop();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack), (Rack::Notice{QStringLiteral("NOT FINISHED"),
                                               QStringLiteral("Stopped. What was already "
                                                              "installed stays.")}));
        // Stopping ends the whole run and not just the item being downloaded, so the next archive
        // is not asked for.
        QCOMPARE(harness.server.hits(QStringLiteral("/files/drums.zip")), 0);
        QCOMPARE(harness.leftovers(), QStringList());
    }

    void notEnoughRoom() {
        RackHarness harness;
        harness.serveCatalog(
            catalogOf({withSize(harness.pack(QStringLiteral("bass")), 1000000000)}));
        // The pack counts three times, once as the download and twice where it is unpacked and
        // placed, and here both folders are on the Mac's disk: 3 × 1,000,000,000 is more than
        // 2,900,000,000, and the notice rounds the need to 3 GB.
        harness.spare = 2900000000;
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();

        // No wait is needed: with packs only, start() has measured the room and set the notice by
        // the time it returns.
        QCOMPARE(noticeOf(rack),
                 (Rack::Notice{QStringLiteral("NOT ENOUGH ROOM"),
                               QStringLiteral("This needs about 3 GB free on your Mac. Clear some "
                                              "space and press START again.")}));
        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        QCOMPARE(harness.server.hits(QStringLiteral("/files/bass.zip")), 0);
        // Measured where the download lands and where the pack goes.
        QCOMPARE(harness.spareAskedFor, (QStringList{QDir::tempPath(), harness.places().packs}));

        // Exactly three times is still too little; one byte more is enough.
        harness.spare = 3000000000;
        // Cleared so that the title checked below can only come from the second attempt.
        rack.setNotice(std::nullopt);
        rack.start();
        QCOMPARE(noticeOf(rack)->title, QStringLiteral("NOT ENOUGH ROOM"));
        harness.spare = std::nullopt; // cannot be measured: counts as room
        rack.start();
        QCOMPARE(phaseOf(rack), Rack::Phase::working());
        QVERIFY(runEnded(rack));
    }

    // Downloads, packs and apps may each be on a disk of their own: each disk must hold its
    // share (an archive on the downloads' disk, twice it where it is unpacked and placed), and
    // the notice names the disk that is short. -1 puts that folder on the Mac's own disk.
    void eachDiskNeedsRoomForItsShare_data() {
        QTest::addColumn<qint64>("scratch");   // the temporary folder's disk
        QTest::addColumn<qint64>("samples");   // the packs folder's disk
        QTest::addColumn<qint64>("apps");      // the applications folder's disk
        QTest::addColumn<QString>("shortage"); // the notice's text; empty when the run starts
        const auto text = [](const char* size, const char* where) {
            return QStringLiteral("This needs about %1 free on %2. Clear some space and press "
                                  "START again.")
                .arg(QLatin1String(size), QLatin1String(where));
        };
        // The pack is announced at 1,000,000,000 bytes, so this disk is one byte below the pack's
        // archive alone. The other two folders stay on the Mac's disk, which has plenty of room in
        // this row.
        QTest::addRow("the downloads' disk is short")
            << qint64(999999999) << qint64(-1) << qint64(-1)
            << text("1 GB", "the disk \"Scratch\"");
        // Exactly twice the pack's archive. Room that only equals the need is refused; it has to
        // be exceeded.
        QTest::addRow("the packs' disk is short") << qint64(-1) << qint64(2000000000) << qint64(-1)
                                                  << text("2 GB", "the disk \"Samples\"");
        QTest::addRow("the apps' disk is short")
            << qint64(-1) << qint64(-1) << qint64(2000) << text("2 KB", "the disk \"Apps\"");
        // One byte over each need, which fits a synth archive of 1000 bytes: 1,000,000,000 + 1000
        // + 1 for the downloads, 2 × 1,000,000,000 + 1 for the packs, and 2 × 1000 + 1 for the
        // apps.
        QTest::addRow("each disk holds its share, the Mac's own is full")
            << qint64(1000001001) << qint64(2000000001) << qint64(2001) << QString();
    }

    // Folders without a volume of their own are measured by harness.spare. That is 2^40 bytes, so
    // that only the named disk can be short, except in the last row, where its 10 bytes would stop
    // the run if the Mac's own disk still counted.
    void eachDiskNeedsRoomForItsShare() {
        QFETCH(qint64, scratch);
        QFETCH(qint64, samples);
        QFETCH(qint64, apps);
        QFETCH(QString, shortage);
        RackHarness harness;
        const auto disk = [&](const QString& folder, const char* name, qint64 spare) {
            if (spare >= 0) {
                harness.volumes.insert(folder,
                                       VolumeSpare::Volume{folder, QLatin1String(name), spare});
            }
        };
        disk(QDir::tempPath(), "Scratch", scratch);
        disk(harness.places().packs, "Samples", samples);
        disk(harness.places().applications, "Apps", apps);
        // The Mac's own disk has room only when nothing of the run is on it.
        harness.spare = scratch >= 0 && samples >= 0 && apps >= 0 ? 10 : std::int64_t(1) << 40;
        harness.serveCatalog(catalogOf({withSize(harness.pack(QStringLiteral("bass")), 1000000000),
                                        RackHarness::missingApp(QStringLiteral("synth"))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();

        if (shortage.isEmpty()) {
            // Waited for, unlike in the runs of packs only: an app is queued here, so the host
            // question has to be answered first.
            QTRY_COMPARE(phaseOf(rack), Rack::Phase::working());
            QVERIFY(runEnded(rack));
            // The run may fail over something else, such as an archive that does not have its
            // announced size; only the room must not be the reason. The arrow needs a notice to be
            // there.
            QVERIFY(noticeOf(rack)->title != QStringLiteral("NOT ENOUGH ROOM"));
        } else {
            QTRY_COMPARE(noticeOf(rack),
                         (Rack::Notice{QStringLiteral("NOT ENOUGH ROOM"), shortage}));
            QCOMPARE(phaseOf(rack), Rack::Phase::ready());
            QCOMPARE(harness.server.hits(QStringLiteral("/files/bass.zip")), 0);
        }
    }

    // Two starts that must be ignored: one while the rack is still loading, and one when the pack
    // is already installed at the catalog's version, which leaves the queue empty.
    void anEmptyQueueOrAWrongPhaseDoesNothing() {
        RackHarness harness;
        harness.installedPack(QStringLiteral("bass"), QStringLiteral("1.0"), 1);
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("bass"))}));
        Rack rack(harness.options());
        rack.start(); // loading
        QCOMPARE(phaseOf(rack), Rack::Phase::loading());
        QVERIFY(refreshed(rack));
        QVERIFY(rack.queue().isEmpty());

        rack.start();

        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        QCOMPARE(noticeOf(rack), std::nullopt);
        // Nothing was measured, so both calls gave up before the room check.
        QCOMPARE(harness.spareAskedFor, QStringList());
    }

    // An app in the queue makes start() ask about open hosts, which a queue of packs does not. The
    // open host keeps the rack in ready with a warning, and the run does not begin.
    void anOpenHostIsAskedAbout() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({RackHarness::missingApp(QStringLiteral("synth")),
                                        harness.pack(QStringLiteral("bass"))}));
        harness.host = QStringLiteral("Logic Pro");
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();

        QTRY_COMPARE(rack.hostWarning(), QStringLiteral("Logic Pro"));
        QCOMPARE(harness.hostChecks, 1);
        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        // No room has been measured while the warning stands: the host question comes first.
        QCOMPARE(harness.spareAskedFor, QStringList());
    }

    void somethingClaimingToBeTheProgramIsRefused_data() {
        QTest::addColumn<QString>("claim");
        QTest::addRow("a product with the program's own id") << QStringLiteral("product");
        QTest::addRow("an expansion with the program's own id") << QStringLiteral("expansion");
        QTest::addRow("an app whose bundle carries the program's identifier")
            << QStringLiteral("bundle");
    }

    // Each claim leads to a queue of three: bass, the impostor, and the program's own update at
    // the end. With the impostor in the middle, the test can show both that bass stays installed
    // and that the run does not go on to the update.
    void somethingClaimingToBeTheProgramIsRefused() {
        QFETCH(QString, claim);
        RackHarness harness;
        harness.runningBundle = harness.temp.filePath(QStringLiteral("Running/Ostrel.app"));
        // The program's own entry, with an update waiting (nothing runs from a bundle here).
        QJsonObject own = RackHarness::missingApp(QStringLiteral("ostrel"));
        own.insert(QStringLiteral("appName"), QStringLiteral("Velkaro Ostrel.app"));
        own.insert(QStringLiteral("bundleID"), QStringLiteral("com.velkaroaudio.ostrel"));

        QJsonObject bass = harness.pack(QStringLiteral("bass"));
        QJsonObject impostor;
        QString impostorName = QStringLiteral("ostrel");
        QString impostorFile = QStringLiteral("/files/ostrel.zip");
        if (claim == u"expansion") {
            bass.insert(QStringLiteral("expansions"),
                        QJsonArray{harness.pack(QStringLiteral("ostrel"))});
        } else if (claim == u"product") {
            impostor = harness.pack(QStringLiteral("ostrel"));
        } else {
            // A pack's entry turned into an app. Its id is its own, but appName and bundleID are
            // those of the program's entry, so a refusal that compared ids alone would miss it.
            impostor = harness.pack(QStringLiteral("synth"));
            impostor.insert(QStringLiteral("kind"), QStringLiteral("app"));
            impostor.insert(QStringLiteral("appName"), QStringLiteral("Velkaro Ostrel.app"));
            impostor.insert(QStringLiteral("bundleID"), QStringLiteral("com.velkaroaudio.ostrel"));
            impostorName = QStringLiteral("synth");
            impostorFile = QStringLiteral("/files/synth.zip");
        }
        // For the expansion claim the impostor object stays empty, since the claim already sits
        // inside bass.
        QJsonArray products{bass};
        if (!impostor.isEmpty()) {
            products.append(impostor);
        }
        QJsonObject document = catalogOf(products);
        document.insert(QStringLiteral("ostrel"), own);
        harness.serveCatalog(document);
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        // The toggle brings the expansion into the queue, so that this row too has three items.
        if (claim == u"expansion") {
            rack.toggle(QStringLiteral("ostrel"));
        }
        QCOMPARE(rack.queue().size(), 3);

        rack.start();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack),
                 (Rack::Notice{QStringLiteral("NOT FINISHED"),
                               InstallError::wrongContents(impostorName).errorDescription()}));
        // Refused before it was even downloaded; what came before it stays installed.
        QCOMPARE(harness.server.hits(impostorFile), 0);
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
        // Reads the records back from the places the run used, so the check rests on what was
        // written down and not on what the rack shows.
        Installer installer;
        installer.places = harness.places();
        QCOMPARE(installer.records().keys(), QStringList{QStringLiteral("bass")});
        QCOMPARE(QDir(harness.places().packs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("bass")});
        // The Applications folder was not even made: neither the impostor nor the update behind it
        // got as far as placing an app.
        QVERIFY(!QFile::exists(harness.places().applications));
        QVERIFY(!QFile::exists(*harness.runningBundle));
        QCOMPARE(harness.desktop->relaunched, QStringList());
        QCOMPARE(harness.leftovers(), QStringList());
    }

    // No entry but the program's own may replace or remove the program: not by a part's path,
    // nor by a `replaces` path, whatever identifier it carries.
    void aProductReachingTheProgramsBundleIsRefused_data() {
        // The running column is a path under the harness's temporary folder, while the paths in
        // parts and replaces are relative to the Applications folder. Rows whose running path
        // starts with Applications put the running bundle inside that folder; in the others it is
        // elsewhere, and the copy in Applications is what the entry reaches for.
        QTest::addColumn<QString>("running");
        QTest::addColumn<QJsonArray>("parts");
        QTest::addColumn<QJsonArray>("replaces");
        const auto part = [](const QString& path, const QString& identifier) {
            return QJsonObject{{QStringLiteral("path"), path},
                               {QStringLiteral("bundleID"), identifier}};
        };
        const QString running = QStringLiteral("Downloads/Velkaro Ostrel.app");
        const QJsonArray synth{part(QStringLiteral("Synth.app"), QStringLiteral("com.x.synth"))};
        QTest::addRow("part path is the program's copy in Applications")
            << running
            << QJsonArray{part(QStringLiteral("Velkaro Ostrel.app"), QStringLiteral("com.x.other"))}
            << QJsonArray{};
        // macOS file systems ignore letter case by default, so there this path names the same
        // bundle.
        QTest::addRow("part path names it in other letters")
            << running
            << QJsonArray{part(QStringLiteral("velkaro OSTREL.app"), QStringLiteral("com.x.other"))}
            << QJsonArray{};
        // Placing something below Contents would change the program without replacing its bundle,
        // so a comparison for equal paths is not enough.
        QTest::addRow("part path lies inside the program's bundle")
            << running
            << QJsonArray{part(QStringLiteral("Velkaro Ostrel.app/Contents/Helpers/x.app"),
                               QStringLiteral("com.x.other"))}
            << QJsonArray{};
        // The part does not name the bundle at all: replacing the folder Tools would take the
        // running program away with it.
        QTest::addRow("part path holds the running bundle")
            << QStringLiteral("Applications/Tools/Velkaro Ostrel.app")
            << QJsonArray{part(QStringLiteral("Tools"), QStringLiteral("com.x.other"))}
            << QJsonArray{};
        QTest::addRow("replaces path is the program's copy in Applications")
            << running << synth
            << QJsonArray{part(QStringLiteral("Velkaro Ostrel.app"),
                               QStringLiteral("com.velkaroaudio.ostrel"))};
        // The identifier is not the program's, so the path alone has to be enough for the refusal.
        QTest::addRow("replaces path is the running bundle")
            << QStringLiteral("Applications/Ostrel Beta.app") << synth
            << QJsonArray{part(QStringLiteral("Ostrel Beta.app"), QStringLiteral("com.x.beta"))};
    }

    void aProductReachingTheProgramsBundleIsRefused() {
        QFETCH(QString, running);
        QFETCH(QJsonArray, parts);
        QFETCH(QJsonArray, replaces);
        RackHarness harness;
        const QString applications = harness.places().applications;
        harness.runningBundle = harness.temp.filePath(running);
        // The two bundles get different contents, so a swap of one for the other would show in the
        // snapshots.
        BundleFixture::writeFile(*harness.runningBundle + QStringLiteral("/Contents/Info.plist"),
                                 "running");
        BundleFixture::writeFile(applications +
                                     QStringLiteral("/Velkaro Ostrel.app/Contents/Info.plist"),
                                 "copy in Applications");
        QJsonObject own = RackHarness::missingApp(QStringLiteral("ostrel"));
        own.insert(QStringLiteral("appName"), QStringLiteral("Velkaro Ostrel.app"));
        own.insert(QStringLiteral("bundleID"), QStringLiteral("com.velkaroaudio.ostrel"));
        QJsonObject impostor = RackHarness::missingApp(QStringLiteral("synth"));
        impostor.insert(QStringLiteral("parts"), parts);
        if (!replaces.isEmpty()) {
            impostor.insert(QStringLiteral("replaces"), replaces);
        }
        QJsonObject document = catalogOf({harness.pack(QStringLiteral("bass")), impostor});
        document.insert(QStringLiteral("ostrel"), own);
        harness.serveCatalog(document);
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        // The pack, the impostor and the program's own update, which comes last.
        QCOMPARE(rack.queue().size(), 3);
        // The Applications folder and the folder the program runs from.
        const QString runningFolder = QFileInfo(*harness.runningBundle).path();
        // A lambda, so that the same two folders are read before and after the run. When the
        // program runs from within Applications, the second snapshot only repeats part or all of
        // the first.
        const auto program = [&] {
            return QList{TreeSnapshot::of(applications), TreeSnapshot::of(runningFolder)};
        };
        const auto before = program();

        rack.start();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack),
                 (Rack::Notice{
                     QStringLiteral("NOT FINISHED"),
                     InstallError::wrongContents(QStringLiteral("synth")).errorDescription()}));
        // The notice alone would not do: a refusal that came after a bundle had been moved could
        // carry the same text, but the snapshots would differ.
        QCOMPARE(program(), before);
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
        QCOMPARE(harness.desktop->relaunched, QStringList());
    }

    // A folder of the pack's name that no record lists is the user's: the finish says where
    // in the Trash it went, whether the run then ends well or not.
    void aFolderInThePacksWayIsToldAbout_data() {
        QTest::addColumn<bool>("laterFailure");
        QTest::addRow("run ends well") << false;
        QTest::addRow("a later item fails") << true;
    }

    // The user's folder stands at the pack's place with no install record made for it, so bass is
    // still queued and the run finds the folder in its way.
    void aFolderInThePacksWayIsToldAbout() {
        QFETCH(bool, laterFailure);
        RackHarness harness;
        const QString data = harness.temp.filePath(QStringLiteral("data"));
        const QString mine = harness.places().packs + QStringLiteral("/bass");
        BundleFixture::writeFile(mine + QStringLiteral("/take.wav"), "my take");
        QJsonArray products{harness.pack(QStringLiteral("bass"))};
        if (laterFailure) {
            // An announced size of 1 byte does not fit the archive, so drums ends as damaged after
            // bass has gone in.
            products.append(withSize(harness.pack(QStringLiteral("drums")), 1));
        }
        harness.serveCatalog(catalogOf(products));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();
        QVERIFY(runEnded(rack));

        // In the freedesktop trash layout the trashed items themselves lie in the folder files.
        const QString inTrash = data + QStringLiteral("/Trash/files/bass");
        const QString moved = InstallStep::movedToTrash(QStringLiteral("bass"), inTrash);
        // The move is told in both endings: by itself under ALL IN, or after the failure text and
        // a blank line under NOT FINISHED.
        QCOMPARE(noticeOf(rack), laterFailure
                                     ? (Rack::Notice{QStringLiteral("NOT FINISHED"),
                                                     InstallStep::damaged(QStringLiteral("drums")) +
                                                         QStringLiteral("\n\n") + moved})
                                     : (Rack::Notice{QStringLiteral("ALL IN"), moved}));
        // The take is the one file in the trashed folder, so the user's folder was moved as it
        // stood and not mixed with the pack's files.
        QCOMPARE(QDir(inTrash).entryList(QDir::Files), QStringList{QStringLiteral("take.wav")});
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
    }

    // The notes of a run that ends in the program's own update go with the relaunch: kept in
    // the support folder, shown once by the next start, then removed. A relaunch that cannot
    // be set off shows them in this copy and keeps nothing for a later start.
    void aSelfUpdateCarriesItsNotes_data() {
        QTest::addColumn<bool>("relaunchStarts");
        QTest::addRow("relaunched") << true;
        QTest::addRow("relaunch failed") << false;
    }

    // Plays three starts of the program in a row: the first runs the update, next takes up what
    // was kept, and later shows that it is taken up only once.
    void aSelfUpdateCarriesItsNotes() {
        QFETCH(bool, relaunchStarts);
        RackHarness harness;
        harness.desktop->relaunchStarts = relaunchStarts;
        QJsonObject document = catalogOf(
            {withNote(harness.pack(QStringLiteral("bass")), QStringLiteral("Restart Bass."))});
        document.insert(QStringLiteral("ostrel"),
                        withNote(harness.pack(QStringLiteral("ostrel")), QStringLiteral("New!")));
        harness.serveCatalog(document);
        harness.runningBundle = harness.temp.filePath(QStringLiteral("Ostrel.app"));
        const QString kept = QDir(harness.places().support).filePath(CarriedNotes::fileName());
        const Rack::Notice allIn{QStringLiteral("ALL IN"), QStringLiteral("Restart Bass.\n\nNew!")};
        {
            // This rack lives in a block of its own, so it is gone before the next one is made, as
            // when one copy of the program gives way to another.
            Rack rack(harness.options());
            QVERIFY(refreshed(rack));
            rack.start();
            // The attempt is recorded even when the relaunch is set to fail, so this holds for
            // both rows. Whether the notes stay on disk is looked at only after the phase is back
            // to ready.
            QTRY_COMPARE(harness.desktop->relaunched, QStringList{*harness.runningBundle});
            QTRY_COMPARE(phaseOf(rack), Rack::Phase::ready());
            QCOMPARE(QFile::exists(kept), relaunchStarts);
            // This copy says nothing when the next one will.
            QCOMPARE(noticeOf(rack), relaunchStarts ? std::nullopt : std::optional(allIn));
        }

        Rack next(harness.options());
        // Compared right after construction and without a refresh: the kept notes are taken up
        // while the Rack is being made.
        QCOMPARE(noticeOf(next), relaunchStarts ? std::optional(allIn) : std::nullopt);
        QVERIFY(!QFile::exists(kept));
        Rack later(harness.options());
        QCOMPARE(noticeOf(later), std::nullopt);
    }

    // Only a fresh file of ours is shown: whatever else stands at its name is not read,
    // is never waited on, and is gone after the start (a link, not what it points to).
    void carriedNotesAreReadWithCare_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("shown");
        QTest::addRow("fresh notes") << QStringLiteral("fresh") << true;
        QTest::addRow("notes of a relaunch that never came") << QStringLiteral("stale") << false;
        QTest::addRow("stamped ahead of the clock") << QStringLiteral("ahead") << false;
        QTest::addRow("a link to fresh notes") << QStringLiteral("link") << false;
        QTest::addRow("a pipe") << QStringLiteral("fifo") << false;
        QTest::addRow("larger than any notes") << QStringLiteral("huge") << false;
        QTest::addRow("not JSON") << QStringLiteral("garbage") << false;
        QTest::addRow("a note that is not text") << QStringLiteral("number") << false;
    }

    // The clock is fixed at 2,000,000,000 and the plants are stamped around it, so the rows do not
    // depend on the real time. Notes stamped 30 before it are shown; those stamped 3600 before or
    // after it are not.
    void carriedNotesAreReadWithCare() {
        QFETCH(QString, planted);
        QFETCH(bool, shown);
        RackHarness harness;
        RackOptions options = harness.options();
        options.now = [] { return std::int64_t(2'000'000'000); };
        const QString support = harness.places().support;
        const QString kept = QDir(support).filePath(CarriedNotes::fileName());
        const QString elsewhere = harness.temp.filePath(QStringLiteral("elsewhere.json"));
        // Made in another folder and then moved, so the link row points to notes that would be
        // shown if they stood at the real name. Only their being reached through a link speaks
        // against them.
        QVERIFY(CarriedNotes::keep(harness.temp.path(), {QStringLiteral("Hi.")}, 2'000'000'000));
        QVERIFY(QFile::rename(harness.temp.filePath(CarriedNotes::fileName()), elsewhere));
        QVERIFY(QDir().mkpath(support));
        const auto write = [&](const QByteArray& bytes) {
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        };
        if (planted == u"fresh") {
            QVERIFY(CarriedNotes::keep(support, {QStringLiteral("Hi.")}, 2'000'000'000 - 30));
        } else if (planted == u"stale") {
            QVERIFY(CarriedNotes::keep(support, {QStringLiteral("Hi.")}, 2'000'000'000 - 3600));
        } else if (planted == u"ahead") {
            QVERIFY(CarriedNotes::keep(support, {QStringLiteral("Hi.")}, 2'000'000'000 + 3600));
        } else if (planted == u"link") {
            QVERIFY(QFile::link(elsewhere, kept));
        } else if (planted == u"fifo") {
            // Opening a pipe for reading normally blocks until something opens it for writing, so
            // a Rack that simply opened the file would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(kept).constData(), 0600), 0);
        } else if (planted == u"huge") {
            // Well-formed JSON with a fresh stamp, so the size is all that is wrong with it:
            // largestFile letters plus the text around them come to more than largestFile bytes.
            write(R"({"written":2000000000,"notes":[")" +
                  QByteArray(CarriedNotes::largestFile, 'a') + R"("]})");
        } else if (planted == u"garbage") {
            // Only the closing brace is missing; the stamp and the note are those of fresh notes.
            write("{\"written\":2000000000,\"notes\":[\"Hi.\"]");
        } else {
            // Well formed and fresh, but the note is the number 7 and not a string.
            write(R"({"written":2000000000,"notes":[7]})");
        }

        Rack rack(options);
        QCOMPARE(noticeOf(rack), shown ? std::optional(Rack::Notice{QStringLiteral("ALL IN"),
                                                                    QStringLiteral("Hi.")})
                                       : std::nullopt);
        struct stat info {};
        // lstat looks at the entry itself and does not follow a link, so a link left behind would
        // be noticed even if its target were gone.
        QCOMPARE(::lstat(QFile::encodeName(kept).constData(), &info), -1);
        // What a link pointed to is left as it was.
        QVERIFY(QFile::exists(elsewhere));
    }

    // A run that ends in the program's own update hands over to the new copy: this one shows no
    // notice, although the entry carries a note.
    void aSelfUpdateRelaunches() {
        RackHarness harness;
        // The own entry is delivered as a pack here so the run needs no signed bundle; the
        // rack treats its own entry the same whatever it holds.
        QJsonObject own = harness.pack(QStringLiteral("ostrel"));
        QJsonObject document = catalogOf({harness.pack(QStringLiteral("bass"))});
        document.insert(QStringLiteral("ostrel"), withNote(own, QStringLiteral("dropped")));
        harness.serveCatalog(document);
        harness.runningBundle = harness.temp.filePath(QStringLiteral("Ostrel.app"));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        // The program's entry stands apart from the products in the catalog and is queued last, so
        // the relaunch does not cut off an item still to be installed.
        QCOMPARE(rack.queue().last().id, QStringLiteral("ostrel"));

        rack.start();
        QTRY_COMPARE(harness.desktop->relaunched, QStringList{*harness.runningBundle});

        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        QCOMPARE(noticeOf(rack), std::nullopt);
        // Still the one request from the first refresh: with a relaunch set off, the run has not
        // fetched the catalog again.
        QCOMPARE(harness.server.hits(QStringLiteral("/ostrel/catalog.json")), 1);
        QCOMPARE(harness.leftovers(), QStringList());
    }
};

OSTREL_TEST_GUILESS_MAIN(RackRunTest)
#include "RackRunTest.moc"
