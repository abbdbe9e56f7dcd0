#include "RackHarness.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <TestEntry.h>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const QString tellMaker = u" If it keeps happening, please tell Velkaro Audio."_s;

// Caps the size of every file this process writes, so that a download's writes fail as on a
// full disk; the cap is lifted when this goes.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // A write past the cap then fails instead of ending the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

// Each way the product list or a download can fail at the server or on this Mac ends with a
// sentence that says what happened and what the user can do, over real HTTPS. Only a broken
// connection is told to check the internet.
class FailureSentencesTest : public QObject {
    Q_OBJECT

private slots:
    void eachCauseGetsItsSentence_data();
    void eachCauseGetsItsSentence();
};

void FailureSentencesTest::eachCauseGetsItsSentence_data() {
    QTest::addColumn<QString>("cause");
    // The offline text of a refresh, or the text of the run's NOT FINISHED notice.
    QTest::addColumn<QString>("sentence");

    const QString listMissing =
        u"The product list isn't on the server (it answered %1). Try again later."_s + tellMaker;
    QTest::addRow("catalog.json not found") << u"json404"_s << listMissing.arg(404);
    QTest::addRow("catalog.sig not found") << u"sig404"_s << listMissing.arg(404);
    QTest::addRow("catalog.json gone") << u"json410"_s << listMissing.arg(410);
    QTest::addRow("catalog.json server error")
        << u"json500"_s
        << u"The server of the product list has a problem right now (it answered 500). Try "
           "again in a few minutes."_s;
    QTest::addRow("catalog.sig unavailable")
        << u"sig503"_s
        << u"The server of the product list has a problem right now (it answered 503). Try "
           "again in a few minutes."_s;
    QTest::addRow("catalog.json redirected to plain http")
        << u"jsonToHttp"_s
        << u"The server sent Ostrel to an address that isn't secure for the product list, so "
           "Ostrel didn't follow it. Try again later."_s +
               tellMaker;
    QTest::addRow("catalog forbidden") << u"json403"_s
                                       << u"Ostrel can't reach the product list. Check your "
                                          "internet and try again."_s;
    QTest::addRow("no server for the catalog")
        << u"noServer"_s
        << u"Ostrel can't reach the product list. Check your internet and try again."_s;

    QTest::addRow("archive not found")
        << u"zip404"_s
        << u"drums isn't on the server (it answered 404). Try again later."_s + tellMaker;
    QTest::addRow("archive server error")
        << u"zip500"_s
        << u"The server has a problem sending drums (it answered 500). Try again in a few "
           "minutes."_s;
    QTest::addRow("archive redirected to plain http")
        << u"zipToHttp"_s
        << u"The server sent Ostrel to an address that isn't secure for drums, so it wasn't "
           "downloaded. Try again later."_s +
               tellMaker;
    QTest::addRow("temporary folder full")
        << u"tempFull"_s
        << u"There isn't enough room on your Mac to download drums. Clear some space and "
           "press START again."_s;
    QTest::addRow("temporary folder gone")
        << u"tempGone"_s
        << u"Ostrel can't write to the temporary folder, so drums wasn't downloaded. Restart "
           "your Mac and try again."_s;
    QTest::addRow("temporary folder a file")
        << u"tempFile"_s
        << u"Ostrel can't write to the temporary folder, so drums wasn't downloaded. Restart "
           "your Mac and try again."_s;
    QTest::addRow("archive's server falls silent")
        << u"zipFallsSilent"_s
        << u"drums couldn't be downloaded. Check your internet and try again."_s;
}

void FailureSentencesTest::eachCauseGetsItsSentence() {
    QFETCH(QString, cause);
    QFETCH(QString, sentence);

    RackHarness harness(LocalHttpServer::tls);
    QVERIFY2(harness.server.isListening(), qPrintable(harness.server.problem()));
    // Where a redirect to plain http would lead; it serves what was asked for, and must
    // never be asked.
    LocalHttpServer plain;
    const QJsonObject drums = harness.pack(u"drums"_s);
    harness.serveCatalog(catalogOf({drums}));
    RackOptions options = harness.options();
    using Reply = LocalHttpServer::Reply;
    const auto answer = [&](const QString& path, const Reply& reply) {
        harness.server.route(path, reply);
    };
    const QString json = u"/ostrel/catalog.json"_s;
    const QString zip = u"/files/drums.zip"_s;

    const bool runs = cause.startsWith(u"zip"_s) || cause.startsWith(u"temp"_s);
    if (cause.startsWith(u"json"_s) && cause.size() == 7) {
        answer(json, Reply::status(cause.mid(4).toInt(), "{}"));
    } else if (cause.startsWith(u"sig"_s)) {
        answer(u"/ostrel/catalog.sig"_s, Reply::status(cause.mid(3).toInt()));
    } else if (cause == u"jsonToHttp"_s) {
        plain.route(json, Reply::ok("{}"));
        answer(json, Reply::redirect(plain.url(json)));
    } else if (cause == u"noServer"_s) {
        options.catalogURL = QUrl(u"https://127.0.0.1:1/ostrel/catalog.json"_s);
    }

    Rack rack(options);
    QVERIFY(refreshed(rack));
    if (!runs) {
        QCOMPARE(phaseOf(rack), Rack::Phase::offline(sentence));
        QCOMPARE(plain.requests(), QStringList());
        return;
    }
    QCOMPARE(phaseOf(rack), Rack::Phase::ready());

    std::unique_ptr<FileSizeCap> cap;
    // Set once the run is under way: the disk fills up while the archive downloads, after the
    // room check before the run found room.
    const auto filledUp = std::make_shared<bool>(false);
    if (cause == u"zip404"_s || cause == u"zip500"_s) {
        answer(zip, Reply::status(cause.mid(3).toInt(), "nothing here"));
    } else if (cause == u"zipToHttp"_s) {
        plain.route(zip, Reply::ok("PK"));
        answer(zip, Reply::redirect(plain.url(zip), 301));
    } else if (cause == u"zipFallsSilent"_s) {
        answer(zip, Reply::ok(QByteArray(100, 'x')).stallingAfter(10));
        options.downloadIdleLimit = std::chrono::milliseconds(300);
    } else if (cause == u"tempFull"_s) {
        // The volume that holds the temporary folder has less room than the archive, and
        // writing there fails; the support folder's volume has room to spare.
        options.volumeSpare = [temporary = harness.tempFolder(), filledUp](const QString& path) {
            const bool inTemporary = path.startsWith(temporary);
            return std::optional(VolumeSpare::Volume{
                inTemporary ? u"/tmp"_s : u"/"_s, {}, inTemporary && *filledUp ? 10 : 1LL << 40});
        };
    } else if (cause == u"tempGone"_s) {
        QVERIFY(QDir(harness.tempFolder()).removeRecursively());
    } else if (cause == u"tempFile"_s) {
        QVERIFY(QDir(harness.tempFolder()).removeRecursively());
        QFile file(harness.tempFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Rack running(options);
    QVERIFY(refreshed(running));
    if (cause == u"tempFull"_s) {
        cap = std::make_unique<FileSizeCap>(16);
        QObject::connect(&running, &Rack::phaseChanged, [&running, filledUp] {
            if (phaseOf(running) == Rack::Phase::working()) {
                *filledUp = true;
            }
        });
    }
    running.start();
    // A download that cannot even open its file ends the run before start() returns.
    const bool ended = QTest::qWaitFor(
        [&] { return running.hasNotice() && phaseOf(running) == Rack::Phase::ready(); }, 30000);
    cap.reset();
    QVERIFY(ended);

    QCOMPARE(noticeOf(running), (Rack::Notice{u"NOT FINISHED"_s, sentence}));
    QVERIFY(!packInstalled(harness, u"drums"_s));
    QCOMPARE(plain.requests(), QStringList());
    if (QFileInfo(harness.tempFolder()).isDir()) {
        QCOMPARE(harness.leftovers(), QStringList());
    }
}

OSTREL_TEST_GUILESS_MAIN(FailureSentencesTest)
#include "FailureSentencesTest.moc"
