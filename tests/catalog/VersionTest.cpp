/*
 * Checks how a Version is read from text and how two of them compare. The reading rows fix one
 * rule: empty pieces between periods are dropped, and a remaining piece that isn't wholly a 64-bit
 * number counts as 0. The ordering rows then rely on those numbers, compared position by position
 * with the build as the tie-breaker. The same table feeds the equality checks, so a new ordering
 * row is tested for ==, != and < alike.
 */
#include <QTest>
#include <TestEntry.h>
#include <catalog/Version.h>
#include <limits>

using namespace Qt::StringLiterals;

class VersionTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<std::int64_t>>("numbers");

        constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
        constexpr auto highest = std::numeric_limits<std::int64_t>::max();
        QTest::addRow("plain dotted") << u"1.2.10"_s << QList<std::int64_t>{1, 2, 10};
        // Empty pieces vanish instead of becoming 0: "1..2" gives {1, 2}, not {1, 0, 2}.
        QTest::addRow("doubled period") << u"1..2"_s << QList<std::int64_t>{1, 2};
        QTest::addRow("leading period") << u".1.2"_s << QList<std::int64_t>{1, 2};
        QTest::addRow("trailing period") << u"1.2."_s << QList<std::int64_t>{1, 2};
        QTest::addRow("empty text") << QString() << QList<std::int64_t>{};
        QTest::addRow("periods only") << u"..."_s << QList<std::int64_t>{};
        QTest::addRow("letters") << u"abc"_s << QList<std::int64_t>{0};
        // A piece is read whole or not at all, so "2b" becomes 0 and doesn't keep its leading 2.
        QTest::addRow("digit then letter") << u"1.2b"_s << QList<std::int64_t>{1, 0};
        QTest::addRow("minus sign") << u"-1"_s << QList<std::int64_t>{-1};
        QTest::addRow("plus sign") << u"+3"_s << QList<std::int64_t>{3};
        QTest::addRow("two signs") << u"--3.+-4"_s << QList<std::int64_t>{0, 0};
        QTest::addRow("sign alone") << u"-.+"_s << QList<std::int64_t>{0, 0};
        // Spaces aren't trimmed: the pieces are " 1" and "2 ", and both read as 0.
        QTest::addRow("spaces") << u" 1.2 "_s << QList<std::int64_t>{0, 0};
        QTest::addRow("exponent") << u"1e3"_s << QList<std::int64_t>{0};
        QTest::addRow("leading zeros") << u"007.010"_s << QList<std::int64_t>{7, 10};
        // U+0661 is a digit in Unicode, yet only ASCII digits count, so the first piece is 0.
        QTest::addRow("arabic-indic digit") << u"\u0661.2"_s << QList<std::int64_t>{0, 2};
        QTest::addRow("25 digits") << u"1.1234567890123456789012345"_s << QList<std::int64_t>{1, 0};
        // The next four rows sit on both sides of each 64-bit limit. A value one step outside
        // becomes 0; it is neither clamped nor wrapped.
        QTest::addRow("highest 64-bit") << u"9223372036854775807"_s << QList<std::int64_t>{highest};
        QTest::addRow("one past highest") << u"9223372036854775808"_s << QList<std::int64_t>{0};
        QTest::addRow("lowest 64-bit") << u"-9223372036854775808"_s << QList<std::int64_t>{lowest};
        QTest::addRow("one past lowest") << u"-9223372036854775809"_s << QList<std::int64_t>{0};
    }

    void reading() {
        QFETCH(QString, text);
        QFETCH(QList<std::int64_t>, numbers);

        const Version version(text, -7);
        QCOMPARE(version.numbers, numbers);
        QCOMPARE(version.build, -7);
        // The text is kept exactly as given, even where the numbers dropped or zeroed parts of it.
        QCOMPARE(version.text, text);
    }

    void ordering_data() {
        QTest::addColumn<Version>("a");
        QTest::addColumn<Version>("b");
        QTest::addColumn<bool>("aBeforeB");
        QTest::addColumn<bool>("bBeforeA");

        // The builds point the other way, 900 against 5, so the row passes only if the numbers are
        // compared before the build.
        QTest::addRow("numbers, not text")
            << Version(u"1.2.9"_s, 900) << Version(u"1.2.10"_s, 5) << true << false;
        QTest::addRow("1.9 before 1.10")
            << Version(u"1.9"_s, 0) << Version(u"1.10"_s, 0) << true << false;
        QTest::addRow("trailing zero ties")
            << Version(u"2.0"_s, 3) << Version(u"2"_s, 3) << false << false;
        QTest::addRow("1.0 ties 1.0.0")
            << Version(u"1.0"_s, 3) << Version(u"1.0.0"_s, 3) << false << false;
        QTest::addRow("build breaks a tie")
            << Version(u"2.0"_s, 3) << Version(u"2.0.0"_s, 4) << true << false;
        QTest::addRow("letter piece is zero")
            << Version(u"1.2b"_s, 0) << Version(u"1.1"_s, 0) << true << false;
        // No numbers at all against {0}: a missing position counts as 0, so these tie and builds 1
        // and 2 decide.
        QTest::addRow("empty and letters tie")
            << Version(QString(), 1) << Version(u"abc"_s, 2) << true << false;
        QTest::addRow("empty before 0.0.1")
            << Version(QString(), 99) << Version(u"0.0.1"_s, 0) << true << false;
        QTest::addRow("letters before 0.0.1")
            << Version(u"abc"_s, 99) << Version(u"0.0.1"_s, 0) << true << false;
        QTest::addRow("negative before zero")
            << Version(u"-1"_s, 0) << Version(u"0"_s, 0) << true << false;
        QTest::addRow("plus sign reads as number")
            << Version(u"+3"_s, 0) << Version(u"3"_s, 0) << false << false;
        // The long piece reads as 0, which leaves {1, 0} against {1, 0, 1}. The third position
        // decides, 0 before 1.
        QTest::addRow("25 digits count as zero") << Version(u"1.1234567890123456789012345"_s, 0)
                                                 << Version(u"1.0.1"_s, 0) << true << false;
        QTest::addRow("missing position counts as zero")
            << Version(u"1.2"_s, 50) << Version(u"1.2.0.0.1"_s, 1) << true << false;
        QTest::addRow("negative build")
            << Version(u"1"_s, -5) << Version(u"1"_s, 0) << true << false;
        QTest::addRow("equal") << Version(u"4.5.6"_s, 7) << Version(u"4.5.6"_s, 7) << false
                               << false;
        // Subtracting one extreme from the other would overflow, so this row holds only for a real
        // comparison.
        QTest::addRow("signed extremes") << Version(u"-9223372036854775808"_s, 0)
                                         << Version(u"9223372036854775807"_s, 0) << true << false;
        QTest::addRow("text does not order")
            << Version(u"01.2"_s, 1) << Version(u"1.02"_s, 1) << false << false;
    }

    void ordering() {
        QFETCH(Version, a);
        QFETCH(Version, b);
        QFETCH(bool, aBeforeB);
        QFETCH(bool, bBeforeA);

        // Both directions are checked because a tie shows only when each of them is false.
        QCOMPARE(a < b, aBeforeB);
        QCOMPARE(b < a, bBeforeA);
    }

    // Qt Test finds a test's rows by the _data suffix, so this forwards to the shared table.
    void equalityFollowsTheOrdering_data() { ordering_data(); }

    void equalityFollowsTheOrdering() {
        QFETCH(Version, a);
        QFETCH(Version, b);
        QFETCH(bool, aBeforeB);
        QFETCH(bool, bBeforeA);

        // Equal exactly when neither is before the other: the text never takes part.
        QCOMPARE(a == b, !aBeforeB && !bBeforeA);
        QCOMPARE(b == a, a == b);
        QCOMPARE(a != b, !(a == b));
    }
};

OSTREL_TEST_APPLESS_MAIN(VersionTest)
#include "VersionTest.moc"
