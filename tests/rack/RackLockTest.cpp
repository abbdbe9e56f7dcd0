// Install runs among copies of the program: one at a time under the install lock, each first
// recovering what a dead run left, and none leaving a download behind when given up.
#include "RackHarness.h"

#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <installer/InstallLock.h>
#include <installer/PlacementJournal.h>
#include <memory>

namespace {

const QString waiting = QStringLiteral("WAITING FOR THE OTHER OSTREL TO FINISH");

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
        QCOMPARE(rack.phase(), Rack::Phase::working());
        QCOMPARE(harness.server.hits(QStringLiteral("/files/bass.zip")), 0);
        other.reset();
        QVERIFY(runEnded(rack));

        QCOMPARE(messages, (QStringList{waiting, QStringLiteral("DOWNLOADING BASS"),
                                        QStringLiteral("INSTALLING BASS"), QString()}));
        QCOMPARE(rack.notice(), std::nullopt);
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

        QCOMPARE(rack.notice(), (Rack::Notice{QStringLiteral("NOT FINISHED"),
                                              QStringLiteral("Stopped. What was already "
                                                             "installed stays.")}));
        QCOMPARE(harness.server.hits(QStringLiteral("/files/bass.zip")), 0);
        QVERIFY(!packInstalled(harness, QStringLiteral("bass")));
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

QTEST_GUILESS_MAIN(RackLockTest)
#include "RackLockTest.moc"
