/*
 * Pins down the small value types the installer shows and compares: the exact sentence of each
 * tested error, the equality of errors and statuses, the folders derived from HOME, the signing
 * requirement and the defaults of a fresh Installer. The tests install nothing; they build values
 * and compare them. Where a test has a partner ending in _data, Qt Test runs that first and then
 * calls the test once per row, with QFETCH reading the columns by name. A change of wording must
 * therefore be made both in the code and in the table.
 */
#include "InstallerPrinting.h"

#include <QTest>
#include <TestEntry.h>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/ItemStatus.h>
#include <installer/Places.h>
#include <installer/proofs/CodeCheck.h>
#include <ostrel/BuildSettings.h>

using namespace Qt::StringLiterals;

class InstallerVocabularyTest : public QObject {
    Q_OBJECT

private slots:
    void errorSentences_data();
    void errorSentences();
    void errorEquality();
    void realPlaces();
    void statusEquality_data();
    void statusEquality();
    void developerRequirement();
    void standardInstaller();
};

void InstallerVocabularyTest::errorSentences_data() {
    QTest::addColumn<InstallError>("error");
    QTest::addColumn<QString>("sentence");

    QTest::addRow("damaged")
        << InstallError::damaged(u"Nebula Synth"_s)
        << u"Nebula Synth arrived damaged, so it wasn't installed. Try again."_s;
    QTest::addRow("damaged without a name")
        << InstallError::damaged(QString())
        << u" arrived damaged, so it wasn't installed. Try again."_s;
    QTest::addRow("not ours")
        << InstallError::notOurs(u"Nebula Synth"_s)
        << u"Nebula Synth isn't signed by Velkaro Audio, so it wasn't installed."_s;
    QTest::addRow("wrong contents")
        << InstallError::wrongContents(u"Tape Loops"_s)
        << u"Tape Loops isn't what the product list said it should be, so it wasn't installed."_s;
    QTest::addRow("can't write")
        << InstallError::cantWrite(u"/Applications"_s)
        << u"Ostrel can't write to /Applications. This Mac account may need to be an administrator."_s;
    QTest::addRow("the program's own folder")
        << InstallError::ownFolder(u"/Users/ann/Library/Application Support/Velkaro Ostrel"_s)
        << u"Ostrel can't write to its own folder /Users/ann/Library/Application Support/Velkaro "
           "Ostrel. Check that the disk isn't full and that you can change that folder, then try "
           "again."_s;
    QTest::addRow("something in the way of its own file")
        << InstallError::inTheWay(u"/Users/ann/Library/Application Support/Velkaro Ostrel/"
                                  "install.lock"_s)
        << u"Ostrel can't use /Users/ann/Library/Application Support/Velkaro Ostrel/install.lock "
           "because something else is in its place. Move it to the Trash and try again."_s;
    // Here the argument is the whole sentence, not a name to fit into one, and it must come out
    // unchanged.
    QTest::addRow("step failed") << InstallError::stepFailed(InstallError::unpackFailedMessage())
                                 << u"A download couldn't be unpacked. Try again."_s;
    QTest::addRow("not listed")
        << InstallError::notListed(u"Nebula Synth"_s)
        << u"Nebula Synth was copied, but your Mac isn't showing its plugin to music programs "
           "yet. Press START again. If it's still missing, restart your Mac and press START "
           "once more."_s;
}

void InstallerVocabularyTest::errorSentences() {
    QFETCH(InstallError, error);
    QFETCH(QString, sentence);
    QCOMPARE(error.errorDescription(), sentence);
    QCOMPARE(QString::fromUtf8(error.what()), sentence);
    // A caught copy still says the same.
    try {
        // The throw copies the error, since the variable outlives the try block. Catching it as
        // std::exception shows that what() is reached through the base class and that the copy
        // still has its text.
        throw error;
    } catch (const std::exception& caught) {
        QCOMPARE(QString::fromUtf8(caught.what()), sentence);
    }
}

// Equality needs both the text and the kind: the same name under another kind of error is a
// different error.
void InstallerVocabularyTest::errorEquality() {
    QCOMPARE(InstallError::damaged(u"A"_s), InstallError::damaged(u"A"_s));
    QVERIFY(InstallError::damaged(u"A"_s) != InstallError::damaged(u"B"_s));
    QVERIFY(InstallError::damaged(u"A"_s) != InstallError::notOurs(u"A"_s));
}

void InstallerVocabularyTest::realPlaces() {
    // HOME is put back before the first comparison, because a failing QCOMPARE returns at once and
    // would leave the changed value to later tests.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/Users/ann");
    const Places places = Places::real();
    qputenv("HOME", savedHome);

    // The applications folder comes from the build settings and doesn't follow HOME, unlike the
    // two below.
    QCOMPARE(places.applications, QString::fromUtf8(BuildSettings::applicationsFolder));
    QCOMPARE(places.packs, u"/Users/ann/Music/Velkaro Audio/Packs"_s);
    QCOMPARE(places.support, u"/Users/ann/Library/Application Support/Velkaro Ostrel"_s);
    QCOMPARE(places.isPretend, false);
}

void InstallerVocabularyTest::statusEquality_data() {
    QTest::addColumn<ItemStatus>("a");
    QTest::addColumn<ItemStatus>("b");
    QTest::addColumn<bool>("equal");

    QTest::addRow("same case and text")
        << ItemStatus::upToDate(u"1.0"_s) << ItemStatus::upToDate(u"1.0"_s) << true;
    QTest::addRow("same case, other text")
        << ItemStatus::upToDate(u"1.0"_s) << ItemStatus::upToDate(u"1.1"_s) << false;
    // The texts match here, so only the kind of status can tell the two apart.
    QTest::addRow("up to date against store, same text")
        << ItemStatus::upToDate(u"1.0"_s) << ItemStatus::fromAppStore(u"1.0"_s) << false;
    QTest::addRow("updates with other targets") << ItemStatus::update(u"1.0"_s, u"1.1"_s)
                                                << ItemStatus::update(u"1.0"_s, u"1.2"_s) << false;
    QTest::addRow("updates from other versions") << ItemStatus::update(u"1.0"_s, u"1.2"_s)
                                                 << ItemStatus::update(u"0.9"_s, u"1.2"_s) << false;
    QTest::addRow("equal updates")
        << ItemStatus::update(u"1.0"_s, u"1.2"_s) << ItemStatus::update(u"1.0"_s, u"1.2"_s) << true;
    QTest::addRow("not installed")
        << ItemStatus::notInstalled() << ItemStatus::notInstalled() << true;
    // The update's first text equals the other's only text and its target is empty, so a
    // comparison of texts alone could take them for equal.
    QTest::addRow("update against up to date with the from text")
        << ItemStatus::update(u"1.0"_s, u""_s) << ItemStatus::upToDate(u"1.0"_s) << false;
}

void InstallerVocabularyTest::statusEquality() {
    QFETCH(ItemStatus, a);
    QFETCH(ItemStatus, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    // Compared the other way round too, so that equality can't depend on which side a status
    // stands.
    QCOMPARE(b == a, equal);
}

void InstallerVocabularyTest::developerRequirement() {
    const QString team = QString::fromLatin1(BuildSettings::teamID);
    QCOMPARE(team.size(), 10);
    // The whole requirement is compared as text, so even a changed space fails. The suffix on the
    // last literal covers all the joined pieces, and the team is added between quotes.
    QCOMPARE(CodeCheck::developerID(),
             u"anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] and "
             "certificate leaf[field.1.2.840.113635.100.6.1.13] and certificate "
             "leaf[subject.OU] = \""_s +
                 team + u"\""_s);
    QVERIFY(CodeCheck::developerID().endsWith(u"= \""_s + team + u"\""_s));
}

void InstallerVocabularyTest::standardInstaller() {
    // Only the places are given; everything checked below comes from the defaults of Installer.
    const Installer installer{.places = Places::real()};
    QCOMPARE(installer.codeCheck.requirement, CodeCheck::developerID());
    QCOMPARE(installer.checksPluginsAnyway, false);
    // Checks only that a function is set by default; it isn't called.
    QVERIFY(static_cast<bool>(installer.pluginListed));
    QCOMPARE(installer.pluginWait, PluginWait{});
}

OSTREL_TEST_GUILESS_MAIN(InstallerVocabularyTest)
#include "InstallerVocabularyTest.moc"
