/*
 * Tests downloading to a file end to end, against HTTP and TLS servers run by the test itself. A
 * test sets up a route, calls run(), and inspects the Outcome, which gathers the saved file, its
 * digest, the error and the progress reports. Behind run(), a coroutine awaits the download and
 * turns a DownloadError into a plain value. The temporary folder is redirected to a private one,
 * so whatever a download leaves there can be listed. Many tests end by checking that list, because
 * a failed download must leave nothing.
 */
#include "RackHarness.h"

#include <ContentEncoding.h>
#include <LocalHttpServer.h>
#include <LocalTlsServer.h>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <optional>
#include <platform/process/TlsTrust.h>
#include <rack/download/Download.h>
#include <rack/download/DownloadError.h>

// Test data columns store their values in QVariant, which needs these types declared, and the
// declarations have to stand outside any namespace.
Q_DECLARE_METATYPE(LocalHttpServer::Reply)
Q_DECLARE_METATYPE(DownloadError::Case)

namespace {

// After a run, either file and sha256 are set or error is, never both. The reports are filled in
// either case, up to the point where the transfer ended.
struct Outcome {
    std::optional<QString> file;
    std::optional<QString> sha256; // the digest the download took as it wrote
    std::optional<DownloadError> error;
    QList<std::int64_t> reports;
};

// Lower-case hex, the form in which the download's own digest is compared.
QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

using TestFiles::contents;

} // namespace

class DownloadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;
    // Made anew by init() and deleted by cleanup() around each test and each data row, so routes
    // and recorded requests do not carry over.
    LocalHttpServer* m_server = nullptr;
    // 3,145,745 bytes. The 17 extra bytes keep the size off any round buffer boundary, so the last
    // piece is a partial one.
    const QByteArray m_archive = randomBytes(3 * 1024 * 1024 + 17, 42);

    // The parameters are taken by value because a coroutine outlives the full expression that
    // calls it; the copies live in its frame across every suspension.
    QCoro::Task<Outcome> attempt(QString address, std::shared_ptr<StopToken> stop = {},
                                 TransferLimits limits = {},
                                 std::optional<std::int64_t> stopAt = {}) {
        Outcome outcome;
        // Captures the outcome by reference, which holds because it lives in the coroutine's frame
        // and the download is awaited before that frame ends.
        const Download::OnBytes onBytes = [&outcome, stop, stopAt](std::int64_t bytes) {
            outcome.reports.append(bytes);
            // The stop is raised from within the progress report, at the first count that reaches
            // stopAt. With stopAt 1, that is the first report of any bytes at all.
            if (stop && stopAt && bytes >= *stopAt) {
                stop->stop();
            }
        };
        // The task is made outside the awaiting expression, so no temporary of it lives
        // across the suspension.
        auto download = Download::get(address, onBytes, stop, limits);
        // Only DownloadError becomes part of the outcome. Any other exception passes through the
        // task and fails the test.
        try {
            const DownloadedFile saved = co_await std::move(download);
            outcome.file = saved.path;
            outcome.sha256 = saved.sha256;
        } catch (const DownloadError& error) {
            outcome.error = error;
        }
        co_return outcome;
    }

    Outcome run(const QString& address, std::shared_ptr<StopToken> stop = {},
                TransferLimits limits = {}, std::optional<std::int64_t> stopAt = {}) {
        // Spins the event loop until the task has finished, so tests can be written as
        // straight-line code.
        return QCoro::waitFor(attempt(address, std::move(stop), limits, stopAt));
    }

    // Everything the downloads left in the temporary folder.
    QStringList leftovers() const { return QDir(m_temp.path()).entryList(QDir::Files); }

private slots:
    void initTestCase() {
        QVERIFY(m_temp.isValid());
        // Downloads land in the temporary folder; give this test one of its own.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        // If the variable had no effect, leftovers() would list a folder the downloads never use,
        // and the checks for stray files would prove nothing.
        QCOMPARE(QDir::tempPath(), m_temp.path());
    }

    void init() { m_server = new LocalHttpServer(this); }

    void cleanup() {
        delete m_server;
        // Runs after each data row too, so every row begins with an empty folder and may expect
        // exactly its own files.
        for (const QString& name : leftovers()) {
            QFile::remove(QDir(m_temp.path()).filePath(name));
        }
    }

    void savesTheBodyUnderAFreshName_data() {
        QTest::addColumn<LocalHttpServer::Reply>("reply");
        QTest::addRow("with a length") << LocalHttpServer::Reply::ok(m_archive);
        // With no length announced, the size cannot be known in advance, and the reports must
        // still end at the full count.
        QTest::addRow("without a length") << LocalHttpServer::Reply::ok(m_archive).withoutLength();
        // Sent encoded although identity was asked for: saved decoded.
        using ContentEncoding::gzip;
        QTest::addRow("gzip-encoded")
            << LocalHttpServer::Reply::ok(gzip(m_archive)).withHeader("Content-Encoding: gzip");
        QTest::addRow("gzip-encoded, without a length")
            << LocalHttpServer::Reply::ok(gzip(m_archive))
                   .withHeader("Content-Encoding: gzip")
                   .withoutLength();
        // A gzip stream may consist of several members in a row. Here the first holds 1,000 bytes
        // and the second the remaining 3,144,745, so a decoder that stops at the first end would
        // save too little. The header also uses the older name "x-gzip".
        QTest::addRow("gzip-encoded in two members")
            << LocalHttpServer::Reply::ok(gzip(m_archive.left(1000)) + gzip(m_archive.mid(1000)))
                   .withHeader("Content-Encoding: x-gzip");
        QTest::addRow("deflate-encoded")
            << LocalHttpServer::Reply::ok(ContentEncoding::zlibDeflate(m_archive))
                   .withHeader("Content-Encoding: deflate");
        // Some servers send deflate data without the zlib wrapper, so both forms must decode. The
        // capital letter checks that the encoding's name is matched regardless of case.
        QTest::addRow("bare deflate sent as deflate")
            << LocalHttpServer::Reply::ok(ContentEncoding::rawDeflate(m_archive))
                   .withHeader("Content-Encoding: Deflate");
        QTest::addRow("identity named")
            << LocalHttpServer::Reply::ok(m_archive).withHeader("Content-Encoding: identity");
    }

    void savesTheBodyUnderAFreshName() {
        QFETCH(LocalHttpServer::Reply, reply);
        m_server->route(QStringLiteral("/a.zip"), reply);

        const Outcome outcome = run(m_server->url(QStringLiteral("/a.zip")).toString());

        QVERIFY(!outcome.error);
        QVERIFY(outcome.file);
        const QFileInfo saved(*outcome.file);
        QCOMPARE(saved.absolutePath(), m_temp.path());
        // The name is "ostrel-" and a lower-case UUID in its 8-4-4-4-12 grouping, followed by the
        // address's ".zip".
        QVERIFY(QRegularExpression(QStringLiteral("^ostrel-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                                  "[0-9a-f]{4}-[0-9a-f]{12}\\.zip$"))
                    .match(saved.fileName())
                    .hasMatch());
        QCOMPARE(contents(*outcome.file), m_archive);
        // Encoded or not, the digest is of the bytes the file holds.
        QCOMPARE(outcome.sha256, sha256Of(m_archive));
        // Exactly one file may remain, so no partial or intermediate copy is left beside the
        // result.
        QCOMPARE(leftovers(), QStringList{saved.fileName()});

        QVERIFY(outcome.reports.size() > 1);
        // Each report must be higher than the one before; a repeated count would fail as well.
        for (qsizetype i = 1; i < outcome.reports.size(); ++i) {
            QVERIFY(outcome.reports[i] > outcome.reports[i - 1]);
        }
        // The last report is the size of the decoded archive even in the gzip and deflate rows, so
        // progress counts bytes as saved, not as received.
        QCOMPARE(outcome.reports.last(), m_archive.size());
    }

    void followsRedirectsToTheFinalAnswer() {
        m_server->route(QStringLiteral("/a.zip"), LocalHttpServer::Reply::ok(m_archive));
        // A redirect with a body of its own: neither the file nor its digest may take it.
        LocalHttpServer::Reply moved =
            LocalHttpServer::Reply::redirect(m_server->url(QStringLiteral("/a.zip")));
        moved.body = "<html>moved</html>";
        m_server->route(QStringLiteral("/moved.zip"), moved);
        // The chain has two hops, /old.zip to /moved.zip to /a.zip, and the first one uses the
        // permanent status 301.
        m_server->route(
            QStringLiteral("/old.zip"),
            LocalHttpServer::Reply::redirect(m_server->url(QStringLiteral("/moved.zip")), 301));

        const Outcome outcome = run(m_server->url(QStringLiteral("/old.zip")).toString());

        QVERIFY2(outcome.file, outcome.error ? outcome.error->what() : "");
        QCOMPARE(contents(*outcome.file), m_archive);
        QCOMPARE(outcome.sha256, sha256Of(m_archive));
        // Had the 18 bytes of the redirect's body been counted, the total would be too high.
        QCOMPARE(outcome.reports.last(), m_archive.size());
        // The network layer may send a request again when it went out on a connection the
        // server was closing; the chain itself is walked in order.
        QStringList chain = m_server->requests();
        // Keeps the first occurrence of each path, so old, old, moved, a becomes old, moved, a,
        // and a repeated request does not upset the order.
        chain.removeDuplicates();
        QCOMPARE(chain, (QStringList{QStringLiteral("/old.zip"), QStringLiteral("/moved.zip"),
                                     QStringLiteral("/a.zip")}));
    }

    // A redirect must not lower the transfer's safety: from https it is never followed to a
    // plain http address, even one that would serve the archive.
    void neverFollowsARedirectFromHttpsToHttp() {
        // The plain address really would deliver the archive, so following the redirect would show
        // up as a saved file and a recorded request.
        m_server->route(QStringLiteral("/a.zip"), LocalHttpServer::Reply::ok(m_archive));
        LocalTlsServer secure("HTTP/1.1 302 Found\r\nLocation: " +
                              m_server->url(QStringLiteral("/a.zip")).toEncoded() +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        QVERIFY2(secure.isListening(), qPrintable(secure.problem()));
        // Without this root the connection would fail on the certificate, and the redirect would
        // never be seen.
        TlsTrust::addRoots(secure.authorityPem());

        const Outcome outcome = run(secure.url(QStringLiteral("/a.zip")).toString());

        QCOMPARE(secure.requestCount(), 1);
        QVERIFY(!outcome.file);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), DownloadError::Case::insecureRedirect);
        // Not even a request may reach the plain server; refusing the answer afterwards would be
        // too late.
        QCOMPARE(m_server->requests(), QStringList());
        QCOMPARE(leftovers(), QStringList());
    }

    void twoDownloadsOfOneAddressGiveTwoFiles() {
        m_server->route(QStringLiteral("/a.zip"), LocalHttpServer::Reply::ok(m_archive));
        const QString address = m_server->url(QStringLiteral("/a.zip")).toString();

        const Outcome first = run(address);
        const Outcome second = run(address);

        QVERIFY(first.file && second.file);
        QVERIFY(*first.file != *second.file);
        QCOMPARE(contents(*first.file), m_archive);
        QCOMPARE(contents(*second.file), m_archive);
        // Both downloads reached the server, so the second file is not a copy of the first.
        QCOMPARE(m_server->hits(QStringLiteral("/a.zip")), 2);
    }

    // A path that starts with a slash is routed on the server with the row's reply. Any other
    // value is used as the complete address, and its reply is ignored.
    void failsAndLeavesNoFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<LocalHttpServer::Reply>("reply");
        QTest::addColumn<DownloadError::Case>("expected");
        QTest::addRow("not found, with a body")
            << QStringLiteral("/a.zip") << LocalHttpServer::Reply::status(404, m_archive)
            << DownloadError::Case::notFound;
        QTest::addRow("gone") << QStringLiteral("/a.zip") << LocalHttpServer::Reply::status(410)
                              << DownloadError::Case::notFound;
        QTest::addRow("server error")
            << QStringLiteral("/a.zip") << LocalHttpServer::Reply::status(500, "broken")
            << DownloadError::Case::serverTrouble;
        QTest::addRow("forbidden")
            << QStringLiteral("/a.zip") << LocalHttpServer::Reply::status(403, "no")
            << DownloadError::Case::badServerResponse;
        // The target is relative and has no route of its own, so the error must come from the
        // final answer and not from the redirect.
        QTest::addRow("redirect to a missing file")
            << QStringLiteral("/a.zip")
            << LocalHttpServer::Reply::redirect(QUrl(QStringLiteral("/missing.zip")))
            << DownloadError::Case::notFound;
        // The announced length covers all 3,145,745 bytes, but the connection closes after
        // 1,048,576.
        QTest::addRow("connection dropped halfway")
            << QStringLiteral("/a.zip")
            << LocalHttpServer::Reply::ok(m_archive).droppingAfter(1024 * 1024)
            << DownloadError::Case::transport;
        const QByteArray gzipped = ContentEncoding::gzip(m_archive);
        // The transfer itself ends cleanly, since the length matches the halved body. Only the
        // decoder can tell that the gzip stream lacks its end.
        QTest::addRow("gzip-encoded, cut short at a clean end")
            << QStringLiteral("/a.zip")
            << LocalHttpServer::Reply::ok(gzipped.left(gzipped.size() / 2))
                   .withHeader("Content-Encoding: gzip")
            << DownloadError::Case::undecodable;
        // Unlike a second member, these extra bytes are not gzip data, so the file must be
        // rejected even though the archive before them is whole.
        QTest::addRow("gzip-encoded, with more after its end")
            << QStringLiteral("/a.zip")
            << LocalHttpServer::Reply::ok(gzipped + "trailing").withHeader("Content-Encoding: gzip")
            << DownloadError::Case::undecodable;
        QTest::addRow("labelled gzip, not gzip")
            << QStringLiteral("/a.zip")
            << LocalHttpServer::Reply::ok(m_archive).withHeader("Content-Encoding: gzip")
            << DownloadError::Case::undecodable;
        // The bytes must not be saved as they came, since they would be in a form the caller did
        // not ask for.
        QTest::addRow("an encoding that cannot be undone")
            << QStringLiteral("/a.zip")
            << LocalHttpServer::Reply::ok(m_archive).withHeader("Content-Encoding: br")
            << DownloadError::Case::undecodable;
        QTest::addRow("empty address")
            << QString() << LocalHttpServer::Reply{} << DownloadError::Case::badURL;
        // The bracket of the IPv6 host is never closed, so the address cannot be parsed.
        QTest::addRow("not an address") << QStringLiteral("http://[::1") << LocalHttpServer::Reply{}
                                        << DownloadError::Case::badURL;
    }

    void failsAndLeavesNoFile() {
        QFETCH(QString, path);
        QFETCH(LocalHttpServer::Reply, reply);
        QFETCH(DownloadError::Case, expected);
        QString address = path;
        if (path.startsWith(QLatin1Char('/'))) {
            m_server->route(path, reply);
            address = m_server->url(path).toString();
        }

        const Outcome outcome = run(address);

        QVERIFY(!outcome.file);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), expected);
        QCOMPARE(leftovers(), QStringList());
        // A bad address has to be rejected before anything goes out on the network.
        if (expected == DownloadError::Case::badURL) {
            QCOMPARE(m_server->requests(), QStringList());
        }
    }

    void stoppingEndsTheTransferAtOnce() {
        // The server sends a first part and then nothing more, as if the line were slow.
        m_server->route(QStringLiteral("/a.zip"),
                        LocalHttpServer::Reply::ok(m_archive).stallingAfter(64 * 1024));
        auto stop = std::make_shared<StopToken>();

        QElapsedTimer clock;
        clock.start();
        // The stop is raised at the first reported byte, while the server is already holding back
        // the rest of the 3 MB.
        const Outcome outcome =
            run(m_server->url(QStringLiteral("/a.zip")).toString(), stop, {}, 1);

        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), DownloadError::Case::stopped);
        // The stalled body never completes, so ending within ten seconds shows that the stop
        // itself ended the transfer.
        QVERIFY2(clock.elapsed() < 10000, "the stop waited for the transfer");
        QCOMPARE(leftovers(), QStringList());
    }

    void aStoppedJobStartsNoDownload() {
        m_server->route(QStringLiteral("/a.zip"), LocalHttpServer::Reply::ok(m_archive));
        auto stop = std::make_shared<StopToken>();
        // The token is stopped before the download is even created, so no report is needed to
        // trigger it, and no request may go out.
        stop->stop();

        const Outcome outcome = run(m_server->url(QStringLiteral("/a.zip")).toString(), stop);

        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), DownloadError::Case::stopped);
        QCOMPARE(m_server->requests(), QStringList());
    }

    void aSilentServerTimesOut() {
        m_server->route(QStringLiteral("/a.zip"),
                        LocalHttpServer::Reply::ok(m_archive).stallingAfter(1000));

        TransferLimits limits;
        // The server sends 1,000 bytes and falls silent, so the 300 ms idle limit is what ends the
        // transfer. That counts as a transport error, the same case as a dropped connection, and
        // the partial file must go too.
        limits.idle = std::chrono::milliseconds(300);
        const Outcome outcome = run(m_server->url(QStringLiteral("/a.zip")).toString(), {}, limits);

        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), DownloadError::Case::transport);
        QCOMPARE(leftovers(), QStringList());
    }
};

OSTREL_TEST_GUILESS_MAIN(DownloadTest)
#include "DownloadTest.moc"
