/*
 * Checks what a refresh makes of the catalog and its signature as a local server hands them out.
 * Tests set the server's routes, build a Rack from the harness's options, run a refresh and then
 * compare phase, rows, ticks and signals. A good pair of files leads to ready; a bad status, a
 * signature that does not fit, unusable content or no answer leads to offline with one of the
 * texts below. Rows already shown outlive a failed refresh.
 */
#include "RackHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <TestEntry.h>

namespace {

const QString cantReach =
    QStringLiteral("Ostrel can't reach the product list. Check your internet and try again.");
const QString safetyCheck =
    QStringLiteral("The product list didn't pass its safety check, so Ostrel won't use it.");
const QString signatureMissing =
    QStringLiteral("The product list isn't on the server (it answered 404). Try again later. If "
                   "it keeps happening, please tell Velkaro Audio.");
const QString serverTrouble =
    QStringLiteral("The server of the product list has a problem right now (it answered 500). "
                   "Try again in a few minutes.");

} // namespace

class RackRefreshTest : public QObject {
    Q_OBJECT

private slots:
    // Building the Rack sends no request: fetching starts with refresh(), so the server's request
    // list is still empty although the phase already reads loading.
    void aNewRackIsLoadingAndEmpty() {
        RackHarness harness;
        Rack rack(harness.options());
        QCOMPARE(phaseOf(rack), Rack::Phase::loading());
        QVERIFY(rack.items().isEmpty());
        QVERIFY(rack.ticked().isEmpty());
        QCOMPARE(rack.progress(), 0.0);
        QCOMPARE(harness.server.requests(), QStringList());
    }

    void aSignedCatalogBecomesRows() {
        RackHarness harness;
        QJsonObject document = catalogOf({harness.pack(QStringLiteral("strings"))});
        document.insert(QStringLiteral("coming"),
                        QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("next")},
                                               {QStringLiteral("name"), QStringLiteral("Next")},
                                               {QStringLiteral("summary"), QStringLiteral("Soon")},
                                               {QStringLiteral("when"), QStringLiteral("May")}}});
        harness.serveCatalog(document);
        Rack rack(harness.options());

        QVERIFY(refreshed(rack));

        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        QCOMPARE(rack.items().size(), 1);
        QCOMPARE(rack.items().first().item.id, QStringLiteral("strings"));
        QCOMPARE(rack.items().first().status, ItemStatus::notInstalled());
        // The coming product is kept apart from the rows: the catalog lists one of each, and
        // items() stays at 1.
        QCOMPARE(rack.coming().size(), 1);
        QCOMPARE(rack.itemModel()->rowCount(), 1);
        // One request for each file, the catalog before its signature.
        QCOMPARE(harness.server.requests(), (QStringList{QStringLiteral("/ostrel/catalog.json"),
                                                         QStringLiteral("/ostrel/catalog.sig")}));
    }

    // Each row breaks one thing and names the text the offline phase must carry. Signed content
    // without products reads like an unreachable server and not like a failed safety check,
    // because its signature is good.
    void failuresGoOffline_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addRow("signature missing") << QStringLiteral("sig404") << signatureMissing;
        QTest::addRow("catalog server error") << QStringLiteral("json500") << serverTrouble;
        QTest::addRow("signed by another key") << QStringLiteral("otherKey") << safetyCheck;
        QTest::addRow("catalog changed by one byte") << QStringLiteral("changed") << safetyCheck;
        QTest::addRow("signed but without products") << QStringLiteral("noProducts") << cantReach;
        QTest::addRow("no server at all") << QStringLiteral("noServer") << cantReach;
    }

    // Starts from a catalog and signature that fit each other, applies the one fault, and only
    // then sets the routes, so the server hands out the broken pair from the first request on.
    void failuresGoOffline() {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        RackHarness harness;
        QByteArray json =
            QJsonDocument(catalogOf({harness.pack(QStringLiteral("strings"))})).toJson();
        QByteArray signature = harness.signer.signatureFile(json);
        int jsonStatus = 200;
        int sigStatus = 200;
        if (fault == QLatin1String("sig404")) {
            sigStatus = 404;
        } else if (fault == QLatin1String("json500")) {
            jsonStatus = 500;
        } else if (fault == QLatin1String("otherKey")) {
            // Another signer signs the very same bytes, so the key is the only thing that differs.
            signature = CatalogSigning().signatureFile(json);
        } else if (fault == QLatin1String("changed")) {
            // Changed after the signature was made: the length stays the same, but the signature
            // no longer fits the bytes.
            json[json.indexOf("strings")] = 'S';
        } else if (fault == QLatin1String("noProducts")) {
            json = "{\"coming\": []}";
            // Signed anew after the swap; with the old signature this row would fail the signature
            // check and not reach the missing products.
            signature = harness.signer.signatureFile(json);
        }
        harness.server.route(QStringLiteral("/ostrel/catalog.json"),
                             LocalHttpServer::Reply::status(jsonStatus, json));
        harness.server.route(QStringLiteral("/ostrel/catalog.sig"),
                             LocalHttpServer::Reply::status(sigStatus, signature));
        RackOptions options = harness.options();
        if (fault == QLatin1String("noServer")) {
            // Port 1 on the loopback address, where nothing is expected to listen, so the
            // connection fails without leaving the machine. The harness's server gets no request
            // in this row, hence the exception at the end.
            options.catalogURL = QUrl(QStringLiteral("http://127.0.0.1:1/ostrel/catalog.json"));
        }
        Rack rack(options);

        QVERIFY(refreshed(rack));

        QCOMPARE(phaseOf(rack), Rack::Phase::offline(text));
        QVERIFY(rack.items().isEmpty());
        if (fault != QLatin1String("noServer")) {
            // Both files are fetched before either answer is judged.
            QCOMPARE(harness.server.hits(QStringLiteral("/ostrel/catalog.sig")), 1);
        }
    }

    // The first refresh fills the rows; then only the signature's route turns into a 404, and the
    // second refresh must change the phase and leave rows, ticks and notice alone.
    void aFailedRefreshKeepsTheRows() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("strings"))}));
        harness.runningBundle = harness.temp.filePath(QStringLiteral("Ostrel.app"));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        const QList<RackItem> rows = rack.items();
        const QSet<QString> ticks = rack.ticked();
        QVERIFY(!rows.isEmpty());
        rack.setNotice(Rack::Notice{QStringLiteral("T"), QStringLiteral("kept")});

        harness.server.route(QStringLiteral("/ostrel/catalog.sig"),
                             LocalHttpServer::Reply::status(404));
        QSignalSpy itemsChanged(&rack, &Rack::itemsChanged);
        QSignalSpy tickedChanged(&rack, &Rack::tickedChanged);
        QVERIFY(refreshed(rack));

        QCOMPARE(phaseOf(rack), Rack::Phase::offline(signatureMissing));
        QCOMPARE(rack.items(), rows);
        QCOMPARE(rack.ticked(), ticks);
        QCOMPARE(noticeOf(rack), (Rack::Notice{QStringLiteral("T"), QStringLiteral("kept")}));
        QCOMPARE(itemsChanged.size(), 0);
        QCOMPARE(tickedChanged.size(), 0);
    }

    void anUnchangedCatalogNotifiesNothingButThePhase() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("strings"))}));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        // From here on only the second refresh is counted; spies made earlier would also hold the
        // signals that filled the rows.
        QSignalSpy phase(&rack, &Rack::phaseChanged);
        QSignalSpy items(&rack, &Rack::itemsChanged);
        QSignalSpy ticked(&rack, &Rack::tickedChanged);
        QSignalSpy queue(&rack, &Rack::queueChanged);
        QSignalSpy message(&rack, &Rack::messageChanged);
        QVERIFY(refreshed(rack));

        QCOMPARE(phase.size(), 2); // ready → loading → ready
        QCOMPARE(items.size(), 0);
        QCOMPARE(ticked.size(), 0);
        QCOMPARE(queue.size(), 0);
        QCOMPARE(message.size(), 0);
    }

    // The catalog would come after 60 s, and the timeout is 300 ms. The limit of 10 s at the end
    // lies far from both, so a slow machine passes and a refresh that waited for the answer does
    // not.
    void aSlowServerTimesOut() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({}));
        harness.server.route(QStringLiteral("/ostrel/catalog.json"),
                             LocalHttpServer::Reply::ok("{}").delayedBy(60000));
        RackOptions options = harness.options();
        options.fetchTimeout = std::chrono::milliseconds(300);
        Rack rack(options);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(refreshed(rack));

        QCOMPARE(phaseOf(rack), Rack::Phase::offline(cantReach));
        QVERIFY(clock.elapsed() < 10000);
    }

    void theLaterOfTwoRefreshesDecides() {
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("strings"))}));
        // The first refresh's catalog answers late and badly; the second's at once and well.
        harness.server.route(QStringLiteral("/ostrel/catalog.json"),
                             LocalHttpServer::Reply::status(500).delayedBy(400));
        Rack rack(harness.options());
        rack.refresh();
        // The first request must have reached the bad route before the good one takes its place;
        // otherwise both refreshes could get the good answer.
        QTRY_COMPARE(harness.server.hits(QStringLiteral("/ostrel/catalog.json")), 1);
        harness.serveCatalog(catalogOf({harness.pack(QStringLiteral("strings"))}));
        rack.refresh();
        QTRY_COMPARE(phaseOf(rack), Rack::Phase::ready());
        QTRY_COMPARE(phaseOf(rack), Rack::Phase::offline(serverTrouble));
    }
};

OSTREL_TEST_GUILESS_MAIN(RackRefreshTest)
#include "RackRefreshTest.moc"
