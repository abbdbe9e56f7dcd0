/*
 * Pins what isSafeRelativePath and isSafeFolderName answer for a table of path texts. The folder
 * name check is the stricter one: rows that pass it pass the other too, while a nested path passes
 * only as a relative path.
 */
#include <QTest>
#include <TestEntry.h>
#include <installer/placement/SafePath.h>

using namespace Qt::StringLiterals;

class SafePathTest : public QObject {
    Q_OBJECT

private slots:
    void paths_data();
    void paths();
};

void SafePathTest::paths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safeRelativePath");
    QTest::addColumn<bool>("safeFolderName");

    QTest::addRow("bundle name") << u"Nebula Synth.app"_s << true << true;
    QTest::addRow("nested bundle") << u"Velkaro/Nebula.app"_s << true << false;
    // Two dots are refused as a whole component, not as part of a longer name, so this row and the
    // next pass.
    QTest::addRow("dots inside a name") << u"Nebula..Synth.app"_s << true << true;
    QTest::addRow("name starting with dots") << u"..Nebula"_s << true << true;
    QTest::addRow("empty") << QString() << false << false;
    QTest::addRow("absolute") << u"/Applications/Nebula.app"_s << false << false;
    QTest::addRow("root") << u"/"_s << false << false;
    QTest::addRow("parent") << u".."_s << false << false;
    QTest::addRow("parent first") << u"../Nebula.app"_s << false << false;
    QTest::addRow("parent inside") << u"Velkaro/../../Nebula.app"_s << false << false;
    QTest::addRow("parent last") << u"Velkaro/.."_s << false << false;
    QTest::addRow("current folder") << u"."_s << false << false;
    QTest::addRow("current folder inside") << u"Velkaro/./Nebula.app"_s << false << false;
    QTest::addRow("empty component") << u"Velkaro//Nebula.app"_s << false << false;
    // The slash leaves an empty component at the end.
    QTest::addRow("trailing slash") << u"Nebula.app/"_s << false << false;
    // The literal keeps its full length of four characters: two dots, a NUL and an x. Read as a C
    // string it would end after the dots and mean the parent folder.
    QTest::addRow("NUL that would cut it to ..") << u"..\0x"_s << false << false;
    QTest::addRow("backslash is an ordinary character") << u"..\\x"_s << true << true;
}

void SafePathTest::paths() {
    QFETCH(QString, path);
    QFETCH(bool, safeRelativePath);
    QFETCH(bool, safeFolderName);
    QCOMPARE(isSafeRelativePath(path), safeRelativePath);
    QCOMPARE(isSafeFolderName(path), safeFolderName);
}

OSTREL_TEST_GUILESS_MAIN(SafePathTest)
#include "SafePathTest.moc"
