// Install runs among copies of the program: one at a time under the install lock, each first
// recovering what a dead run left, and none leaving a download behind when given up.
#include "RackHarness.h"

#include <BundleFixture.h>
#include <QDir>
#include <QSemaphore>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <installer/placement/PlacementJournal.h>
#include <installer/records/InstallLock.h>
#include <memory>

namespace {

const QString waiting = QStringLiteral("WAITING FOR THE OTHER OSTREL TO FINISH");

using TestFiles::contents;

} // namespace

class RackLockTest : public QObject {
    Q_OBJECT

private slots:
    // The program ends without waiting for its job: the rack it leaves removes the download
    // in flight.
    void aRackGivenUpRemovesItsDownload() {
        RackHarness harness;
        // A large archive that stalls part way; the catalog announces its whole size.
        harness.serveCatalog(catalogOf({withSize(harness.pack(QStringLiteral("bass")), 4000000)}));
        harness.server.route(
            QStringLiteral("/files/bass.zip"),
            LocalHttpServer::Reply::ok(QByteArray(4000000, 'x')).stallingAfter(100000));
        auto rack = std::make_unique<Rack>(harness.options());
        QVERIFY(refreshed(*rack));

        rack->start();
        QTRY_VERIFY(rack->progress() > 0);
        QCOMPARE(harness.leftovers().size(), 1);
        rack.reset();
        QCOMPARE(harness.leftovers(), QStringList());
    }

    // Another copy's run holds the lock: this run says it waits, downloads nothing meanwhile,
    // and installs once the other has finished.
    void aRunWaitsForAnotherCopysRun() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("bass"))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        auto other = std::make_unique<InstallLock>(InstallLock::take(harness.places().support));
        QStringList messages;
        connect(&rack, &Rack::messageChanged, this, [&] { messages.append(rack.message()); });

        rack.start();
        QTRY_COMPARE(rack.message(), waiting);
        QCOMPARE(phaseOf(rack), Rack::Phase::working());
        QCOMPARE(harness.server.hits(QStringLiteral("/files/bass.zip")), 0);
        other.reset();
        QVERIFY(runEnded(rack));

        QCOMPARE(messages, (QStringList{waiting, QStringLiteral("DOWNLOADING BASS"),
                                        QStringLiteral("INSTALLING BASS"), QString()}));
        QCOMPARE(noticeOf(rack), std::nullopt);
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
    }

    void stopWhileWaiting() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("bass"))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        const InstallLock other = InstallLock::take(harness.places().support);

        rack.start();
        QTRY_COMPARE(rack.message(), waiting);
        rack.stop();
        QVERIFY(runEnded(rack));

        QCOMPARE(noticeOf(rack), (Rack::Notice{QStringLiteral("NOT FINISHED"),
                                               QStringLiteral("Stopped. What was already "
                                                              "installed stays.")}));
        QCOMPARE(harness.server.hits(QStringLiteral("/files/bass.zip")), 0);
        QVERIFY(!packInstalled(harness, QStringLiteral("bass")));
    }

    // Recovery runs beside the window: making the rack and asking for a refresh never wait
    // for it, but the refresh shows rows only once it is over, and it runs once.
    void theFirstRefreshWaitsForRecovery() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("bass"))}));
        RackOptions options = harness.options();
        QSemaphore started;
        QSemaphore release;
        int recoveries = 0;
        options.recoverDeadRuns = [&](const Places& places, const std::optional<QString>&) {
            ++recoveries;
            QCOMPARE(places, harness.places());
            started.release();
            release.acquire();
        };
        Rack rack(options);
        rack.refresh();
        QVERIFY(started.tryAcquire(1, 10000));

        // Both files arrive meanwhile; the rows still wait.
        QTRY_COMPARE(harness.server.hits(QStringLiteral("/ostrel/catalog.sig")), 1);
        QTest::qWait(200);
        QCOMPARE(phaseOf(rack), Rack::Phase::loading());
        QCOMPARE(rack.items().size(), 0);

        release.release();
        QTRY_COMPARE(phaseOf(rack), Rack::Phase::ready());
        QVERIFY(refreshed(rack));
        QCOMPARE(recoveries, 1);
    }

    // The same with the real recovery: the first rows already see the old pack a dead run
    // left in a staging folder put back.
    void theFirstRowsSeeWhatRecoveryPutBack() {
        RackHarness harness;
        harness.installedPack(QStringLiteral("drums"), QStringLiteral("1.0"), 1);
        const QString packs = harness.places().packs;
        QVERIFY(QDir(packs + QStringLiteral("/drums")).removeRecursively());
        const QString staging = packs + QStringLiteral("/.ostrel-staging-dead02");
        BundleFixture::writeFile(staging + QStringLiteral("/replaced-x/item/sounds.txt"),
                                 "old drums");
        QVERIFY((PlacementJournal{QStringLiteral("drums"), QStringLiteral("replaced-x/item"),
                                  QStringLiteral("Drums")}
                     .write(staging)));
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("drums"))}));
        Rack rack(harness.options());

        QVERIFY(refreshed(rack));

        QCOMPARE(contents(packs + QStringLiteral("/drums/sounds.txt")), QByteArray("old drums"));
        QVERIFY(!QFileInfo::exists(staging));
        // Installed at the version recorded, so nothing is queued.
        QCOMPARE(rack.queue(), QList<CatalogItem>());
    }

    // A run that died between the two renames of a replacement left the old pack waiting in a
    // staging folder, and a download: the next run puts the pack back and removes both.
    void aRunFirstRecoversWhatADeadRunLeft() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("bass"))}));
        const QString packs = harness.places().packs;
        const QString staging = packs + QStringLiteral("/.ostrel-staging-dead01");
        BundleFixture::writeFile(staging + QStringLiteral("/replaced-x/item/sounds.txt"),
                                 "old drums");
        BundleFixture::writeFile(staging + QStringLiteral("/Drums/sounds.txt"), "new drums");
        QVERIFY((PlacementJournal{QStringLiteral("drums"), QStringLiteral("replaced-x/item"),
                                  QStringLiteral("Drums")}
                     .write(staging)));
        const QString download = harness.tempFolder() + QStringLiteral("/ostrel-dead.zip");
        BundleFixture::writeFile(download, "half an archive");
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.start();
        QVERIFY(runEnded(rack));

        QCOMPARE(contents(packs + QStringLiteral("/drums/sounds.txt")), QByteArray("old drums"));
        QVERIFY(packInstalled(harness, QStringLiteral("bass")));
        QCOMPARE(QDir(packs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("bass"), QStringLiteral("drums")}));
        QCOMPARE(harness.leftovers(), QStringList());
    }
};

OSTREL_TEST_GUILESS_MAIN(RackLockTest)
#include "RackLockTest.moc"
