/*
 * Calls the rack the way its window would, to open products, links and announcements or to move
 * the app, and compares what a recording desktop was asked to do. Such a test sets up the harness,
 * builds the Rack from options(), refreshes it first where the call needs a catalog, and then
 * reads the recorded lists. The tests that look for a running music program work on real processes
 * instead, started from copies of a sleep program placed under telling names.
 */
#include "RackHarness.h"

#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <TestEntry.h>
#include <rack/run/HostCheck.h>

namespace {

QJsonObject catalogWith(const QJsonArray& products, const QJsonArray& coming = {}) {
    return QJsonObject{{QStringLiteral("products"), products}, {QStringLiteral("coming"), coming}};
}

QJsonObject announcement(const QString& id, const QString& link) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), id},
                       {QStringLiteral("summary"), QStringLiteral("Soon")},
                       {QStringLiteral("when"), QStringLiteral("Spring")},
                       {QStringLiteral("link"), link}};
}

// Starts a copy of the sleep program under `path`, so the process list shows that path.
bool startSleeper(QProcess& process, const QString& path) {
    // QFile::copy creates no folders and does not overwrite, hence mkpath first. A file already at
    // `path` is started as it is, so a caller that wants the sleeper there must remove the old
    // file beforehand.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::exists(path) && !QFile::copy(QStringLiteral("/bin/sleep"), path)) {
        return false;
    }
    // Thirty seconds outlasts the polling in these tests, and the process still ends by itself if
    // nobody kills it.
    process.start(path, {QStringLiteral("30")});
    return process.waitForStarted();
}

} // namespace

class RackDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void opensInstalledProducts() {
        RackHarness harness;
        QJsonObject pack = harness.pack(QStringLiteral("bass"));
        QJsonObject folderPack = harness.pack(QStringLiteral("drums"));
        // `folder` takes precedence over the id as the name on disk, so drums is expected at Drum
        // Kit below the packs folder.
        folderPack.insert(QStringLiteral("folder"), QStringLiteral("Drum Kit"));
        QJsonObject app = RackHarness::missingApp(QStringLiteral("Synth"));
        QJsonObject noParts = RackHarness::missingApp(QStringLiteral("empty"));
        // An empty `parts` array is not the same as no `parts` key: Synth has no key and opens as
        // Synth.app, while this app opens nothing.
        noParts.insert(QStringLiteral("parts"), QJsonArray());
        harness.serveCatalog(catalogWith({pack, folderPack, app, noParts}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        for (const QString& id : {QStringLiteral("bass"), QStringLiteral("drums"),
                                  QStringLiteral("Synth"), QStringLiteral("empty")}) {
            rack.openItem(id);
        }

        const QDir packs(harness.places().packs);
        // Whole lists are compared, so a stray call for the empty app, or a pack opened as an
        // application, fails the test too.
        QCOMPARE(harness.desktop->revealed,
                 (QStringList{packs.filePath(QStringLiteral("bass")),
                              packs.filePath(QStringLiteral("Drum Kit"))}));
        QCOMPARE(
            harness.desktop->applications,
            QStringList{QDir(harness.places().applications).filePath(QStringLiteral("Synth.app"))});
    }

    void opensOnlyLinksToTheMakersSite_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::addRow("the domain") << QStringLiteral("https://velkaroaudio.com/next") << true;
        QTest::addRow("a subdomain") << QStringLiteral("https://shop.velkaroaudio.com/") << true;
        // A bare test for text ending in the domain would let this host through; the match has to
        // begin after a dot or cover the whole host.
        QTest::addRow("the domain glued to another word")
            << QStringLiteral("https://evilvelkaroaudio.com/") << false;
        QTest::addRow("another host ending in the domain's text")
            << QStringLiteral("https://velkaroaudio.com.example.net/") << false;
        QTest::addRow("plain http") << QStringLiteral("http://velkaroaudio.com/") << false;
        // QUrl lowercases the scheme while parsing, so a check made only on the parsed address
        // could not tell this row from a good one.
        QTest::addRow("scheme in capitals") << QStringLiteral("HTTPS://velkaroaudio.com/") << false;
        QTest::addRow("not an address") << QStringLiteral("https://[velkaroaudio.com") << false;
        QTest::addRow("no link") << QString() << false;
    }

    void opensOnlyLinksToTheMakersSite() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        ComingItem item{QStringLiteral("next"), QStringLiteral("Next"), QStringLiteral("Soon"),
                        QStringLiteral("May"),  std::nullopt,           std::nullopt};
        // QString() from the last row is null, which leaves `link` unset instead of set to an
        // empty text.
        if (!link.isNull()) {
            item.link = link;
        }
        RackHarness harness;
        Rack rack(harness.options());

        rack.open(item);

        QCOMPARE(harness.desktop->addresses.size(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(harness.desktop->addresses.first(), QUrl(link));
        }
    }

    void opensAnnouncementsByID() {
        RackHarness harness;
        harness.serveCatalog(catalogWith(
            {},
            {announcement(QStringLiteral("next"), QStringLiteral("https://velkaroaudio.com/n"))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        rack.openComing(QStringLiteral("next"));
        rack.openComing(QStringLiteral("unknown"));

        QCOMPARE(harness.desktop->addresses,
                 QList<QUrl>{QUrl(QStringLiteral("https://velkaroaudio.com/n"))});
    }

    void aFailedSelfMoveSaysNotMoved() {
        RackHarness harness;
        // A bundle that is not there cannot be copied.
        harness.runningBundle =
            harness.temp.filePath(QStringLiteral("AppTranslocation/X/d/Ostrel.app"));
        // options() copies runningBundle, so the field has to be set before this line.
        Rack rack(harness.options());
        QVERIFY(rack.ostrelMustMove());

        rack.moveToApplications();

        QTRY_VERIFY(rack.hasNotice());
        QCOMPARE(noticeOf(rack)->title, QStringLiteral("NOT MOVED"));
        QCOMPARE(noticeOf(rack)->text,
                 QStringLiteral("Ostrel couldn't copy itself there. Quit Ostrel, then drag it to "
                                "your Applications folder in Finder and open it from there."));
        QCOMPARE(harness.desktop->relaunched, QStringList());
    }

    void namesAnOpenHost() {
        QTemporaryDir temp;
        BundleFixture::App logic;
        // knowsTheHosts pairs this identifier with Logic Pro, while the bundle is called Logic Pro
        // X and its program LogicNap, so the file names alone would give another answer.
        logic.info.identifier = QStringLiteral("com.apple.logic10");
        logic.executable = QStringLiteral("LogicNap");
        const QString bundle =
            BundleFixture::makeApp(temp.filePath(QStringLiteral("Logic Pro X.app")), logic);
        QProcess host;
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/LogicNap");
        // The fixture's own executable has to go, or startSleeper would find a file there and
        // start that in place of the sleeper.
        QFile::remove(executable);
        QVERIFY(startSleeper(host, executable));

        QTRY_COMPARE(Rack::openHost(), std::optional<QString>(QStringLiteral("Logic Pro")));

        host.kill();
        host.waitForFinished();
    }

    void namesThePluginProcessOnlyByItsExactName() {
        QTemporaryDir temp;
        QProcess nearMiss;
        QVERIFY(startSleeper(nearMiss, temp.filePath(QStringLiteral("GlimraAUX"))));
        // An absence cannot be polled for: the check could pass before the process is even listed.
        // The short wait gives the near miss time to appear.
        QTest::qWait(200);
        QCOMPARE(HostCheck::openHost(), std::nullopt);

        QProcess plugin;
        QVERIFY(startSleeper(plugin, temp.filePath(QStringLiteral("GlimraAU"))));
        QTRY_COMPARE(HostCheck::openHost(),
                     std::optional<QString>(QStringLiteral("A music program")));

        plugin.kill();
        nearMiss.kill();
        plugin.waitForFinished();
        nearMiss.waitForFinished();
    }

    void knowsTheHosts_data() {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("name");
        QTest::addRow("Live") << QStringLiteral("com.ableton.live")
                              << QStringLiteral("Ableton Live");
        QTest::addRow("Logic") << QStringLiteral("com.apple.logic10")
                               << QStringLiteral("Logic Pro");
        QTest::addRow("GarageBand")
            << QStringLiteral("com.apple.garageband10") << QStringLiteral("GarageBand");
        // An empty name stands for no host, as value_or in the test turns nullopt into one.
        QTest::addRow("case matters") << QStringLiteral("com.Ableton.live") << QString();
        QTest::addRow("another program") << QStringLiteral("com.apple.TextEdit") << QString();
    }

    void knowsTheHosts() {
        QFETCH(QString, bundleID);
        QFETCH(QString, name);
        QCOMPARE(HostCheck::hostName(bundleID).value_or(QString()), name);
    }
};

OSTREL_TEST_GUILESS_MAIN(RackDesktopTest)
#include "RackDesktopTest.moc"
