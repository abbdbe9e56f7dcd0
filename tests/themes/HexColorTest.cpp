/*
 * Pins down how colorFromHex turns text into a colour and how lightness weighs one. Qt Test runs a
 * slot ending in _data first and then the slot of the same name once per row, with QFETCH reading
 * the columns by name and type. Black is the answer for unreadable text.
 */
#include <QTest>
#include <TestEntry.h>
#include <themes/HexColor.h>

using namespace Qt::StringLiterals;

class HexColorTest : public QObject {
    Q_OBJECT

private slots:
    void colorFromHexReadsTheLow24Bits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        const QColor black = QColor::fromRgb(0, 0, 0);
        QTest::addRow("with #") << u"#2E0F50"_s << QColor::fromRgb(46, 15, 80);
        QTest::addRow("without #") << u"2E0F50"_s << QColor::fromRgb(46, 15, 80);
        QTest::addRow("hashes at both ends") << u"##2E0F50#"_s << QColor::fromRgb(46, 15, 80);
        QTest::addRow("lower case") << u"#ff8000"_s << QColor::fromRgb(255, 128, 0);
        // The three digits are read as the number 0x000FFF, so red is 0, green 0x0F = 15 and blue
        // 0xFF = 255.
        QTest::addRow("three digits are not expanded") << u"#FFF"_s << QColor::fromRgb(0, 15, 255);
        QTest::addRow("eight digits lose the first two")
            << u"#FF000080"_s << QColor::fromRgb(0, 0, 128);
        QTest::addRow("sixteen digits fit")
            << u"FFFFFFFFFF123456"_s << QColor::fromRgb(0x12, 0x34, 0x56);
        // Cutting this down to its low 24 bits would give 0x123456, so black shows that a value
        // beyond 64 bits is refused, not truncated.
        QTest::addRow("seventeen digits overflow") << u"1FFFFFFFFFF123456"_s << black;
        QTest::addRow("leading zeros beyond sixteen digits")
            << u"00000000000000000000ABCDEF"_s << QColor::fromRgb(0xAB, 0xCD, 0xEF);
        QTest::addRow("leading plus") << u"+00FF00"_s << QColor::fromRgb(0, 255, 0);
        QTest::addRow("plus after the hash") << u"#+0000FF"_s << QColor::fromRgb(0, 0, 255);
        QTest::addRow("minus zero") << u"-000"_s << black;
        // Negating 0xFF and keeping 24 bits would give 0xFFFF01, a yellow, so black proves the
        // minus sign is refused.
        QTest::addRow("minus a value") << u"-FF"_s << black;
        QTest::addRow("two signs") << u"+-FF"_s << black;
        QTest::addRow("a lone plus") << u"+"_s << black;
        QTest::addRow("leading space") << u" #2E0F50"_s << black;
        QTest::addRow("trailing space") << u"#2E0F50 "_s << black;
        QTest::addRow("hash inside") << u"#2E#0F50"_s << black;
        QTest::addRow("0x prefix") << u"0x2E0F50"_s << black;
        QTest::addRow("not hex") << u"#GG0000"_s << black;
        QTest::addRow("empty") << QString() << black;
        QTest::addRow("a lone hash") << u"#"_s << black;
        QTest::addRow("only hashes") << u"###"_s << black;
    }

    void colorFromHexReadsTheLow24Bits() {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = colorFromHex(text);
        QCOMPARE(color, expected);
        QCOMPARE(color.alpha(), 255);
        // Plain RGB, not another colour model: converting to RGB changes nothing.
        QCOMPARE(color.toRgb(), color);
    }

    void lightness_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // The channels are weighted as stored, without gamma: 0.2126 * 46/255 + 0.7152 * 15/255 +
        // 0.0722 * 80/255 = 0.10307.
        QTest::addRow("dark violet") << u"#2E0F50"_s << 0.1031;
        QTest::addRow("middle grey") << u"#808080"_s << 0.5020;
        QTest::addRow("white") << u"#FFFFFF"_s << 1.0;
        QTest::addRow("pure green") << u"00FF00"_s << 0.7152;
        QTest::addRow("pure blue") << u"#0000FF"_s << 0.0722;
        QTest::addRow("unreadable") << u"#2E0F5G"_s << 0.0;
    }

    void lightness() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // The leading :: is needed because this slot hides the free function of the same name. The
        // tolerance is half a unit of the fourth decimal, the precision of the expected values.
        QVERIFY2(qAbs(::lightness(text) - expected) < 0.00005,
                 qPrintable(QString::number(::lightness(text), 'g', 10)));
    }

    // 128/255 is 0.50196, just above the limit, while 127/255 would fall below it.
    void middleGreyCountsAsLight() { QVERIFY(::lightness(u"#808080") >= 0.5); }
};

OSTREL_TEST_GUILESS_MAIN(HexColorTest)
#include "HexColorTest.moc"
