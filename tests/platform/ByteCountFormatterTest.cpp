/*
 * Pins the exact text that ByteCountFormatter::file gives for a byte count, from zero up to the
 * largest qint64. Each data row pairs a count with its text and the test body compares the two, so
 * a new case needs only a new row. Units step by 1000, and the decimals kept grow from none for KB
 * to one for MB and two for GB.
 */
#include <QTest>
#include <TestEntry.h>
#include <limits>
#include <platform/desktop/ByteCountFormatter.h>

class ByteCountFormatterTest : public QObject {
    Q_OBJECT

private slots:
    void writesFileSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The qint64 casts matter: Qt Test checks that a value streamed into a row has its
        // column's type, and a plain 0 is an int.
        QTest::addRow("nothing") << qint64(0) << QStringLiteral("Zero KB");
        QTest::addRow("one byte") << qint64(1) << QStringLiteral("1 byte");
        QTest::addRow("two bytes") << qint64(2) << QStringLiteral("2 bytes");
        QTest::addRow("just under a kilobyte") << qint64(999) << QStringLiteral("999 bytes");
        QTest::addRow("a kilobyte is a thousand bytes") << qint64(1000) << QStringLiteral("1 KB");
        QTest::addRow("kilobytes have no decimals") << qint64(12345) << QStringLiteral("12 KB");
        QTest::addRow("kilobytes round") << qint64(1500) << QStringLiteral("2 KB");
        // 999999 bytes are 999.999 KB, which round to 1000 KB, so the text moves on to 1 MB: the
        // unit depends on the rounded number.
        QTest::addRow("rounding up into megabytes") << qint64(999999) << QStringLiteral("1 MB");
        QTest::addRow("whole megabytes drop the zero") << qint64(3000000) << QStringLiteral("3 MB");
        QTest::addRow("megabytes have one decimal") << qint64(1260000) << QStringLiteral("1.3 MB");
        QTest::addRow("gigabytes have two decimals")
            << qint64(1234567890) << QStringLiteral("1.23 GB");
        QTest::addRow("a trailing zero is dropped")
            << qint64(2900000000) << QStringLiteral("2.9 GB");
        QTest::addRow("three gigabytes") << qint64(3000000000) << QStringLiteral("3 GB");
        QTest::addRow("terabytes") << qint64(5000000000000) << QStringLiteral("5 TB");
        QTest::addRow("the largest size")
            << std::numeric_limits<qint64>::max() << QStringLiteral("9.22 EB");
    }

    void writesFileSizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteCountFormatter::file(bytes), text);
    }
};

OSTREL_TEST_GUILESS_MAIN(ByteCountFormatterTest)
#include "ByteCountFormatterTest.moc"
