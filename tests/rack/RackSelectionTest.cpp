/*
 * Checks how a Rack turns a served catalog and the packs and apps found on disk into default
 * ticks, an ordered queue and rows for the views. Most tests follow one path: document() puts
 * installed items in place and returns the matching catalog JSON, the harness serves it, a Rack is
 * built from the harness options, and refreshed() must succeed before anything is compared. Each
 * test builds its own harness and Rack, so no ticks or installed items carry over between them.
 */
#include "RackHarness.h"

#include <BundleFixture.h>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <TestEntry.h>

namespace {

// Keeps the order of the items, so comparing the result also checks the queue's order and not just
// its contents.
QStringList idsOf(const QList<CatalogItem>& items) {
    QStringList ids;
    for (const CatalogItem& item : items) {
        ids.append(item.id);
    }
    return ids;
}

// Order and duplicates are lost, which suits comparing ticks. The ids are read as Latin-1, so keep
// them to plain ASCII.
QSet<QString> setOf(std::initializer_list<const char*> ids) {
    QSet<QString> set;
    for (const char* id : ids) {
        set.insert(QString::fromLatin1(id));
    }
    return set;
}

} // namespace

class RackSelectionTest : public QObject {
    Q_OBJECT

    // A catalog with every state a row can be in:
    //   current (up to date) with expansions: addOld (update), addNew (not installed)
    //   fresh (not installed) with expansions: freshAdd (not installed), freshOld (update)
    //   older (update), store (an app from the store), missing (an app not installed)
    // and the program's own entry.
    QJsonObject document(RackHarness& harness) {
        // The installed version decides the state against the 1.0 that the catalog offers: 1.0 is
        // up to date, 0.9 and 0.5 are updates. Ids that are in the catalog but not installed here
        // count as not installed.
        harness.installedPack(QStringLiteral("current"), QStringLiteral("1.0"), 1);
        harness.installedPack(QStringLiteral("addOld"), QStringLiteral("0.9"), 1);
        harness.installedPack(QStringLiteral("freshOld"), QStringLiteral("0.9"), 1);
        harness.installedPack(QStringLiteral("older"), QStringLiteral("0.5"), 1);
        BundleFixture::App store;
        store.info.identifier = QStringLiteral("com.velkaro.store");
        store.info.version = QStringLiteral("2.0");
        store.info.build = QStringLiteral("20");
        store.storeReceipt = true;
        BundleFixture::makeApp(harness.places().applications + QStringLiteral("/store.app"), store);

        QJsonObject current = harness.pack(QStringLiteral("current"));
        current.insert(QStringLiteral("expansions"),
                       QJsonArray{harness.pack(QStringLiteral("addOld")),
                                  harness.pack(QStringLiteral("addNew"))});
        QJsonObject fresh = harness.pack(QStringLiteral("fresh"));
        fresh.insert(QStringLiteral("expansions"),
                     QJsonArray{harness.pack(QStringLiteral("freshAdd")),
                                harness.pack(QStringLiteral("freshOld"))});
        QJsonObject storeApp = RackHarness::missingApp(QStringLiteral("store"));
        // Newer than the installed 2.0, so the row would be an update if the store receipt did not
        // take precedence.
        storeApp.insert(QStringLiteral("version"), QStringLiteral("3.0"));
        // The array order is the row order that tests index into: current is 0 and store is 3.
        // Inserting a product earlier shifts those indexes and the expected queues.
        return QJsonObject{
            {QStringLiteral("products"),
             QJsonArray{current, fresh, harness.pack(QStringLiteral("older")), storeApp,
                        RackHarness::missingApp(QStringLiteral("missing"))}},
            {QStringLiteral("ostrel"), harness.pack(QStringLiteral("ostrel"))},
        };
    }

private slots:
    void defaultTicksAndTheQueueOrder() {
        RackHarness harness;
        harness.serveCatalog(document(harness));
        // Gives the program a bundle it can replace, which is what lets its own entry join the
        // queue below.
        harness.runningBundle = harness.temp.filePath(QStringLiteral("Ostrel.app"));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        QCOMPARE(rack.items().at(3).status, ItemStatus::fromAppStore(QStringLiteral("2.0")));
        // Updates are ticked at both levels, but items not installed only at the top level: fresh
        // and missing are in, while the expansions addNew and freshAdd are not.
        QCOMPARE(rack.ticked(), setOf({"fresh", "addOld", "freshOld", "older", "missing"}));
        // The queue follows the catalog, each parent ahead of its expansions, and the program's
        // own entry comes last without needing a tick.
        QCOMPARE(idsOf(rack.queue()),
                 (QStringList{QStringLiteral("addOld"), QStringLiteral("fresh"),
                              QStringLiteral("freshOld"), QStringLiteral("older"),
                              QStringLiteral("missing"), QStringLiteral("ostrel")}));
        std::int64_t bytes = 0;
        for (const CatalogItem& item : rack.queue()) {
            bytes += item.file.size;
        }
        QCOMPARE(rack.queueBytes(), bytes);
        // Five ticked items plus the program itself.
        QCOMPARE(rack.queueCount(), 6);
    }

    void ticksDecideWhatIsQueued() {
        RackHarness harness;
        harness.serveCatalog(document(harness));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        // The spies are created after the refresh, so they count only the signals from the
        // toggles.
        QSignalSpy ticked(&rack, &Rack::tickedChanged);
        QSignalSpy queue(&rack, &Rack::queueChanged);

        // Unticking a parent leaves its ticked expansion queued; ticking a not-installed
        // expansion of an up-to-date parent queues it alone; up-to-date and store rows are
        // never queued, ticked or not.
        rack.toggle(QStringLiteral("fresh"));
        rack.toggle(QStringLiteral("addNew"));
        rack.toggle(QStringLiteral("current"));
        rack.toggle(QStringLiteral("store"));

        // All four toggles change the ticks, but only two change the queue: fresh leaves it and
        // addNew enters it. Toggling current or store leaves the queue as it was, so queueChanged
        // stays silent.
        QCOMPARE(ticked.size(), 4);
        QCOMPARE(queue.size(), 2);
        // addNew takes its catalog place right after addOld, not the end of the queue, although it
        // was ticked last.
        QCOMPARE(idsOf(rack.queue()),
                 (QStringList{QStringLiteral("addOld"), QStringLiteral("addNew"),
                              QStringLiteral("freshOld"), QStringLiteral("older"),
                              QStringLiteral("missing")}));
        QVERIFY(rack.ticked().contains(QStringLiteral("store")));

        // Without a running bundle the program cannot replace itself.
        QVERIFY(!idsOf(rack.queue()).contains(QStringLiteral("ostrel")));
    }

    void theOwnUpdateWaitsWhileTheProgramMustMove() {
        RackHarness harness;
        harness.serveCatalog(document(harness));
        // macOS runs a quarantined app from a randomized, read-only AppTranslocation path, where a
        // bundle cannot be replaced in place.
        harness.runningBundle = harness.temp.filePath(
            QStringLiteral("private/var/folders/AppTranslocation/ABC/d/Ostrel.app"));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        QVERIFY(rack.ostrelMustMove());
        // The entry still reads as not installed, so it is the location and not the status that
        // keeps it out of the queue.
        QCOMPARE(rack.ostrel()->status, ItemStatus::notInstalled());
        QVERIFY(!idsOf(rack.queue()).contains(QStringLiteral("ostrel")));
    }

    void toggleOnlyWhileReady() {
        RackHarness harness;
        // The failed request leaves the rack offline. refreshed() still has to return true here,
        // so it reports that the refresh ended, not that a catalog arrived.
        harness.server.route(QStringLiteral("/ostrel/catalog.json"),
                             LocalHttpServer::Reply::status(500));
        Rack rack(harness.options());
        rack.toggle(QStringLiteral("fresh")); // loading
        QVERIFY(refreshed(rack));
        rack.toggle(QStringLiteral("fresh")); // offline
        QVERIFY(rack.ticked().isEmpty());
    }

    void aRefreshRestoresTheDefaultTicks() {
        RackHarness harness;
        harness.serveCatalog(document(harness));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        // Held by value, so the toggles below cannot alter the expected set.
        const QSet<QString> defaults = rack.ticked();
        // One toggle removes a default tick and the other adds a tick outside the defaults, so the
        // refresh has to undo both kinds of change.
        rack.toggle(QStringLiteral("older"));
        rack.toggle(QStringLiteral("addNew"));

        QVERIFY(refreshed(rack));
        QCOMPARE(rack.ticked(), defaults);
    }

    void rowsCarryWhatTheViewsShow() {
        RackHarness harness;
        harness.serveCatalog(document(harness));
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        // The list hands the views typed values: the status as its case, the ticks beside it.
        const RackItemModel* rows = rack.itemModel();
        // Only top-level products are rows; expansions are reached through their parent's
        // ExpansionsRole.
        QCOMPARE(rows->rowCount(), rack.items().size());
        const QModelIndex current = rows->index(0);
        const RackRow product = current.data(RackItemModel::ProductRole).value<RackRow>();
        QCOMPARE(product.status(), ItemStatus::Case::UpToDate);
        QCOMPARE(product.ticked(), false);
        QCOMPARE(product.installable(), false);
        QCOMPARE(rows->product(0).itemStatus(), ItemStatus::upToDate(QStringLiteral("1.0")));
        const QList<RackRow> expansions =
            rows->data(current, RackItemModel::ExpansionsRole).value<QList<RackRow>>();
        QCOMPARE(expansions.at(0).id(), QStringLiteral("addOld"));
        // An update status carries the installed version first, then the offered one.
        QCOMPARE(expansions.at(0).itemStatus(),
                 ItemStatus::update(QStringLiteral("0.9"), QStringLiteral("1.0")));
        QVERIFY(expansions.at(0).ticked());
        QCOMPARE(rows->index(3).data(RackItemModel::ProductRole).value<RackRow>().isPack(), false);
        // The program's own entry is kept apart from the rows, so it is read from the rack.
        QCOMPARE(rack.ostrel()->item.id, QStringLiteral("ostrel"));
    }

    void settersNotifyOnlyOnChange() {
        RackHarness harness;
        // No catalog is served and no refresh runs, as these setters do not depend on one.
        Rack rack(harness.options());
        QSignalSpy progress(&rack, &Rack::progressChanged);
        QSignalSpy notice(&rack, &Rack::noticeChanged);
        QSignalSpy host(&rack, &Rack::hostWarningChanged);

        const Rack::Notice one{QStringLiteral("A"), QStringLiteral("B")};
        rack.setNotice(one);
        rack.setNotice(one);
        rack.setNotice(std::nullopt);
        rack.setHostWarning(QStringLiteral("Logic Pro"));
        rack.setHostWarning(QStringLiteral("Logic Pro"));
        rack.clearHostWarning();
        rack.clearHostWarning();

        // Setting and clearing the notice signal once each; the repeated equal value does not.
        QCOMPARE(notice.size(), 2);
        // Again one signal for setting and one for clearing, with the repeated set and the
        // repeated clear both silent.
        QCOMPARE(host.size(), 2);
        QCOMPARE(progress.size(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included here,
// after the definition, for the test to link.
OSTREL_TEST_GUILESS_MAIN(RackSelectionTest)
#include "RackSelectionTest.moc"
