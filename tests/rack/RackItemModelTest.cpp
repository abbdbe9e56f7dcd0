/*
 * Checks how RackItemModel takes in a new list of rows while a view is attached. Short texts are
 * turned into rows and tick sets; a first update() sets the stage, then signal spies and
 * persistent indexes are attached, and a second update() is judged by the rows the model reports,
 * the signals it sent and where the indexes ended up. That order matters, as the first update's
 * inserts would otherwise be counted. A separate test reads the typed values behind the roles.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <TestEntry.h>
#include <rack/RackItemModel.h>

namespace {

// "b" is a row with id b; "b*" the same row with another status; "b+x" a row b with an
// expansion x.
RackItem rowFrom(const QString& text) {
    // For example, "b*+x" splits into "b*" and "x": the star is cut off, leaving id b, name B, the
    // status up to date at 1.0 and one expansion x. A star is understood only on the first part.
    RackItem row;
    const QStringList parts = text.split(u'+');
    QString id = parts.first();
    if (id.endsWith(u'*')) {
        id.chop(1);
        row.status = ItemStatus::upToDate(QStringLiteral("1.0"));
    }
    row.item.id = id;
    row.item.name = id.toUpper();
    for (const QString& expansion : parts.mid(1)) {
        RackItem added;
        added.item.id = expansion;
        row.expansions.append(added);
    }
    return row;
}

QList<RackItem> rowsFrom(const QString& text) {
    QList<RackItem> rows;
    for (const QString& each : text.split(u' ', Qt::SkipEmptyParts)) {
        rows.append(rowFrom(each));
    }
    return rows;
}

QSet<QString> ticksFrom(const QString& text) {
    // The list is named so that both iterators come from the same container.
    const QStringList ids = text.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(ids.begin(), ids.end());
}

// The row at `index` as the views read it.
RackRow productAt(const QModelIndex& index) {
    return index.data(RackItemModel::ProductRole).value<RackRow>();
}

QStringList idsIn(const RackItemModel& model) {
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i) {
        ids.append(productAt(model.index(i)).id());
    }
    return ids;
}

} // namespace

// A new set of rows is merged into the list where the rows stand, so a view keeps its place
// and focus: only what changed is announced, and the list is never reset.
class RackItemModelTest : public QObject {
    Q_OBJECT

private slots:
    // Moves have no column: a row that only changes place counts as neither changed, inserted nor
    // removed.
    void updatesInPlace_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("ticksBefore");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("ticksAfter");
        // How many rows the view is told changed, came and went.
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addRow("first rows") << ""
                                    << ""
                                    << "a b c"
                                    << "a" << 0 << 3 << 0;
        QTest::addRow("the same again") << "a b c"
                                        << "a"
                                        << "a b c"
                                        << "a" << 0 << 0 << 0;
        QTest::addRow("one status") << "a b c"
                                    << ""
                                    << "a b* c"
                                    << "" << 1 << 0 << 0;
        QTest::addRow("one tick") << "a b c"
                                  << "a"
                                  << "a b c"
                                  << "a b" << 1 << 0 << 0;
        // x is not a row of its own, so its tick is announced as a change of row b, which carries
        // it.
        QTest::addRow("an expansion's tick") << "a b+x c"
                                             << ""
                                             << "a b+x c"
                                             << "x" << 1 << 0 << 0;
        // The set of ticks differs, but no row looks different, so nothing may be announced.
        QTest::addRow("a tick nobody has") << "a b"
                                           << ""
                                           << "a b"
                                           << "zz" << 0 << 0 << 0;
        QTest::addRow("one gone") << "a b c"
                                  << ""
                                  << "a c"
                                  << "" << 0 << 0 << 1;
        QTest::addRow("one new in the middle") << "a c"
                                               << ""
                                               << "a b c"
                                               << "" << 0 << 1 << 0;
        QTest::addRow("all gone") << "a b c"
                                  << ""
                                  << ""
                                  << "" << 0 << 0 << 3;
        QTest::addRow("moved to the front") << "a b c"
                                            << ""
                                            << "c a b"
                                            << "" << 0 << 0 << 0;
        // Repeats are matched up by count: both lists hold two a and one b, so this is a move
        // alone. The next case has one a against two, which leaves one insert.
        QTest::addRow("repeated ids") << "a a b"
                                      << ""
                                      << "a b a"
                                      << "" << 0 << 0 << 0;
        QTest::addRow("a repeat more") << "a b"
                                       << ""
                                       << "a b a"
                                       << "" << 0 << 1 << 0;
        // c and d go (2 removed) and e comes (1 inserted). b has a new status and a loses its tick
        // (2 changed); e arrives already ticked, which belongs to its insert and is no change.
        QTest::addRow("everything at once") << "a b c d"
                                            << "a"
                                            << "e b* a"
                                            << "e" << 2 << 1 << 2;
    }
    void updatesInPlace() {
        QFETCH(QString, before);
        QFETCH(QString, ticksBefore);
        QFETCH(QString, after);
        QFETCH(QString, ticksAfter);
        QFETCH(int, changed);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        RackItemModel model;
        model.update(rowsFrom(before), ticksFrom(ticksBefore));
        // Checks every signal against the rows the model reports before and after it.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A row that stays is followed by a persistent index wherever it goes.
        QHash<QString, QPersistentModelIndex> kept;
        // The hash is keyed by id, so of repeated ids only the last row is followed: "a a b" keeps
        // the second a and the b.
        for (int i = 0; i < model.rowCount(); ++i) {
            kept.insert(productAt(model.index(i)).id(), QPersistentModelIndex(model.index(i)));
        }
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        const QList<RackItem> rows = rowsFrom(after);
        const QSet<QString> ticks = ticksFrom(ticksAfter);
        model.update(rows, ticks);

        QStringList ids;
        for (const RackItem& row : rows) {
            ids.append(row.item.id);
        }
        QCOMPARE(idsIn(model), ids);
        for (int i = 0; i < model.rowCount(); ++i) {
            QCOMPARE(model.product(i), RackRow(rows.at(i), ticks.contains(rows.at(i).item.id)));
        }
        QCOMPARE(resets.size(), 0);
        // This counts signals, not rows, so two changed rows need a dataChanged each, whereas the
        // inserts and removals below may come in ranges.
        QCOMPARE(changes.size(), changed);
        int came = 0;
        for (const auto& signal : inserts) {
            // Arguments 1 and 2 are the first and last row, both included: rows 0 to 2 give 2 - 0
            // + 1 = 3.
            came += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        }
        int went = 0;
        for (const auto& signal : removals) {
            went += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        }
        QCOMPARE(came, inserted);
        QCOMPARE(went, removed);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            // The index of a removed row turns invalid and is passed over; one that is still valid
            // must show the id it started with, even after a move.
            if (it.value().isValid()) {
                QCOMPARE(productAt(it.value()).id(), it.key());
            }
        }
    }

    void rolesCarryTypedValues() {
        RackItemModel model;
        RackItem pack = rowFrom(QStringLiteral("p+x+y"));
        pack.item.kind = CatalogItem::Kind::pack;
        pack.item.version = QStringLiteral("2.0");
        // This is more than 32 bits can hold (4,294,967,295), so a size squeezed through an int on
        // its way to the view would show.
        pack.item.file.size = 5'000'000'000;
        pack.status = ItemStatus::update(QStringLiteral("1.0"), QStringLiteral("2.0"));
        // The tick on y must reach the second expansion alone, not the first one or the pack
        // itself.
        model.update({pack}, {QStringLiteral("y")});
        const QModelIndex row = model.index(0);
        const RackRow product = productAt(row);
        QCOMPARE(product.status(), ItemStatus::Case::Update);
        QCOMPARE(product.size(), 5'000'000'000LL);
        QCOMPARE(product.isPack(), true);
        QCOMPARE(product.installable(), true);
        QCOMPARE(product.ticked(), false);
        const auto expansions =
            model.data(row, RackItemModel::ExpansionsRole).value<QList<RackRow>>();
        QCOMPARE(expansions.size(), 2);
        QVERIFY(!expansions.at(0).ticked());
        QVERIFY(expansions.at(1).ticked());
        // QML delegates find a role by its name, so renaming it would break those that use it
        // without a compile error.
        QCOMPARE(model.roleNames().value(RackItemModel::ProductRole), QByteArray("product"));
    }
};

OSTREL_TEST_GUILESS_MAIN(RackItemModelTest)
#include "RackItemModelTest.moc"
