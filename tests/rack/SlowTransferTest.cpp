#include <QTest>
#include <TestEntry.h>
#include <rack/download/SlowTransfer.h>

using namespace std::chrono_literals;

namespace {

// Bytes arrived by the end of each second of a transfer, from the steady rate `perSecond`,
// with `burst` more at second `burstAt`.
QList<std::int64_t> totals(std::int64_t perSecond, int seconds, std::int64_t burst = 0,
                           int burstAt = 0) {
    QList<std::int64_t> list;
    for (int second = 1; second <= seconds; ++second) {
        list.append(perSecond * second + (second >= burstAt ? burst : 0));
    }
    return list;
}

} // namespace

// The rule that ends a trickling transfer: its average rate over the last minute is below
// 1 KiB/s, judged from its 60th second on. Fed the totals a transfer reports once a second.
class SlowTransferTest : public QObject {
    Q_OBJECT

private slots:
    void endsATransferOnlyWhenTheLastMinuteWasTooSlow_data() {
        QTest::addColumn<QList<std::int64_t>>("totals");
        // The second at which the transfer is first too slow; 0: never.
        QTest::addColumn<int>("slowAt");

        QTest::addRow("one byte a second") << totals(1, 180) << 60;
        QTest::addRow("nothing at all is judged only at the window's end") << totals(0, 180) << 60;
        QTest::addRow("exactly the slowest rate accepted") << totals(1024, 180) << 0;
        QTest::addRow("one byte a second under it") << totals(1023, 180) << 60;
        QTest::addRow("fast, then silent") << totals(0, 180, 5 * 1024 * 1024, 5) << 65;
        QTest::addRow("a burst late in the first minute lasts a minute")
            << totals(0, 180, 60 * 1024, 50) << 110;
        QTest::addRow("steady at 2 KiB/s") << totals(2048, 600) << 0;
    }

    void endsATransferOnlyWhenTheLastMinuteWasTooSlow() {
        QFETCH(QList<std::int64_t>, totals);
        QFETCH(int, slowAt);

        SlowTransfer pace(60s, 1024);
        int firstSlow = 0;
        for (int second = 1; second <= totals.size() && firstSlow == 0; ++second) {
            if (pace.tooSlow(std::chrono::seconds(second), totals[second - 1])) {
                firstSlow = second;
            }
        }
        QCOMPARE(firstSlow, slowAt);
    }

    // Checks come more often than once a second in practice; the judgement must not depend
    // on how often it is asked.
    void askingMoreOftenChangesNothing() {
        SlowTransfer pace(60s, 1024);
        std::int64_t total = 0;
        int firstSlow = 0;
        for (int tenth = 1; tenth <= 1200 && firstSlow == 0; ++tenth) {
            total += 100; // 1000 bytes a second, just under the limit
            if (pace.tooSlow(std::chrono::milliseconds(tenth * 100), total)) {
                firstSlow = tenth;
            }
        }
        QCOMPARE(firstSlow, 600);
    }
};

OSTREL_TEST_GUILESS_MAIN(SlowTransferTest)
#include "SlowTransferTest.moc"
