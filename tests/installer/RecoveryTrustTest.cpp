// Recovery acts only on staging folders our runs made, and only inside them: a journal someone
// planted (an extracted archive can leave one anywhere recovery looks), or a link in the way,
// changes nothing anywhere.
#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <TreeSnapshot.h>
#include <installer/Recovery.h>
#include <installer/placement/PlacementJournal.h>
#include <installer/records/InstallLock.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How the journal in the staging folder came to be there.
enum class Tie {
    none,   // written by hand, as an attacker writes it
    own,    // written by the installer for this very folder
    copied, // written by the installer for another folder, then copied in
};

} // namespace

// addColumn and QFETCH carry Tie through Qt's meta-type system. The macro has to stand at global
// scope, which is why it comes after the unnamed namespace closes.
Q_DECLARE_METATYPE(Tie)

class RecoveryTrustTest : public QObject {
    Q_OBJECT

    QTemporaryDir root;

    QString path(const QString& relative) const { return root.filePath(relative); }
    Places places() const {
        return {path(u"Applications"_s), path(u"Packs"_s), path(u"Support"_s), true};
    }
    // The program runs from the downloads folder, which recovery also looks in.
    QString runningBundle() const { return path(u"Downloads/Velkaro Ostrel.app"_s); }

    // The lock is a local, so it is held until recovery returns and is gone before the caller
    // takes its second snapshot.
    void recover() const {
        const InstallLock lock = InstallLock::take(places().support);
        Recovery::recover(Recovery::stagingPlaces(places(), runningBundle()), path(u"tmp"_s), lock);
    }

    // A QVERIFY that fails in here returns from this helper alone: the failure is recorded, but
    // the calling test carries on. The staging folder must already exist, so callers put an item
    // in it first.
    void writeJournal(const QString& staging, Tie tie, const QString& target, const QString& old) {
        const PlacementJournal journal{target, old, u"new"_s};
        if (tie == Tie::own) {
            QVERIFY(journal.write(staging));
        } else if (tie == Tie::copied) {
            const QString other = path(u"Elsewhere/.ostrel-staging-other"_s);
            QVERIFY(QDir().mkpath(other));
            QVERIFY(journal.write(other));
            // QFile::copy refuses to overwrite, so the staging folder must not hold a journal yet.
            QVERIFY(QFile::copy(other + u"/.ostrel-journal"_s, staging + u"/.ostrel-journal"_s));
        } else {
            // Target and old are pasted in without JSON escaping, so rows must keep quotes and
            // backslashes out of them. "Planted" and "item" give
            // {"target":"Planted","old":"item","new":"new"}.
            BundleFixture::writeFile(staging + u"/.ostrel-journal"_s,
                                     R"({"target":")" + target.toUtf8() + R"(","old":")" +
                                         old.toUtf8() + R"(","new":"new"})");
        }
    }

private slots:
    // Qt Test runs this before every test function and every data row, so each row starts from the
    // same tree.
    void init() {
        QVERIFY(root.isValid());
        BundleFixture::writeFile(path(u"Applications/Velkaro Synth.app/Contents/Info.plist"_s),
                                 "synth");
        BundleFixture::writeFile(path(u"Packs/Tape Loops/take.wav"_s), "loops");
        BundleFixture::writeFile(path(u"Support/installed.json"_s), "{}");
        // Present before the snapshot, so that a lock file of this name turning up during
        // recover() could not count as a change.
        BundleFixture::writeFile(path(u"Support/install.lock"_s), "");
        BundleFixture::writeFile(runningBundle() + u"/Contents/Info.plist"_s, "ostrel");
        BundleFixture::writeFile(path(u"Documents/secret.txt"_s), "the user's own");
        QVERIFY(QDir().mkpath(path(u"Library/LaunchAgents"_s)));
        QVERIFY(QDir().mkpath(path(u"tmp"_s)));
    }

    // QTemporaryDir lives as long as the test object, so its folder is emptied by deleting it and
    // making it again at the same path for the next row.
    void cleanup() {
        QDir(root.path()).removeRecursively();
        QVERIFY(QDir().mkpath(root.path()));
    }

    // `links` are "where=>what" pairs; "@" in `where` stands for the staging folder.
    void plantedStagingChangesNothing_data() {
        // Each row below must stream its values in this column order and with these types, and the
        // names must match the QFETCH calls.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<Tie>("tie");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("otherOwner");

        const QString agent = u"la/com.evil.agent.plist"_s;
        // The link text is relative to the folder the link is in: Downloads/la leads to
        // Library/LaunchAgents, so a file put at la/com.evil.agent.plist would land there.
        const QStringList launchAgents{u"Downloads/la=>../Library/LaunchAgents"_s};
        // From Applications/.ostrel-staging-planted/lnk, two steps up is the root, so
        // lnk/secret.txt names the user's Documents/secret.txt.
        const QStringList toDocuments{u"@/lnk=>../../Documents"_s};
        QTest::addRow("planted journal, target through a link")
            << u"Downloads"_s << Tie::none << agent << u"item"_s << launchAgents << false;
        // Differs from the row above in the tie alone: a journal of our own does not excuse a link
        // in the target.
        QTest::addRow("our journal, target through a link")
            << u"Downloads"_s << Tie::own << agent << u"item"_s << launchAgents << false;
        QTest::addRow("planted journal, old through a link")
            << u"Applications"_s << Tie::none << u"secret.txt"_s << u"lnk/secret.txt"_s
            << toDocuments << false;
        QTest::addRow("our journal, old through a link")
            << u"Applications"_s << Tie::own << u"secret.txt"_s << u"lnk/secret.txt"_s
            << toDocuments << false;
        QTest::addRow("planted journal in the folder the program runs from")
            << u"Downloads"_s << Tie::none << u"Planted.app"_s << u"item"_s << QStringList{}
            << false;
        QTest::addRow("journal written for another staging folder")
            << u"Packs"_s << Tie::copied << u"Planted"_s << u"item"_s << QStringList{} << false;
        QTest::addRow("our journal in a folder of another user")
            << u"Packs"_s << Tie::own << u"Planted"_s << u"item"_s << QStringList{} << true;
        QTest::addRow("staging folder that is a link to one of ours")
            << u"Packs"_s << Tie::own << u"Planted"_s << u"item"_s
            << QStringList{u"Packs/.ostrel-staging-planted=>../Elsewhere/.ostrel-staging-real"_s}
            << false;
    }

    void plantedStagingChangesNothing() {
        QFETCH(QString, folder);
        QFETCH(Tie, tie);
        QFETCH(QString, target);
        QFETCH(QString, old);
        QFETCH(QStringList, links);
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0) {
            QSKIP("giving a folder to another user needs root");
        }
        QString staging = path(folder + u"/.ostrel-staging-planted"_s);
        // This pass creates nothing; it settles where the real folder goes before anything is
        // written. A link starting with "@" does not match the prefix, so those rows keep the
        // planted path.
        for (const QString& link : links) {
            const QStringList ends = link.split(u"=>"_s);
            if (ends.first().startsWith(folder + u"/.ostrel-staging-planted"_s)) {
                // The staging folder itself is the link: the real one lies elsewhere.
                staging = path(u"Elsewhere/.ostrel-staging-real"_s);
            }
        }
        // Comes before the links, because "@/lnk" needs the staging folder to exist.
        BundleFixture::writeFile(staging + u"/item"_s, "planted");
        writeJournal(staging, tie, target, old);
        for (const QString& link : links) {
            const QStringList ends = link.split(u"=>"_s);
            QString where = ends.first();
            where.replace(u'@', folder + u"/.ostrel-staging-planted"_s);
            QVERIFY(QFile::link(ends.last(), path(where)));
        }
        // Runs after the journal is written, and changes the owner of the folder itself, not of
        // the files inside.
        if (otherOwner) {
            QCOMPARE(::chown(QFile::encodeName(staging).constData(), 65534, 65534), 0);
        }
        // Taken once the planted items and links are in place, so recovery fails the row by
        // deleting the staging folder as much as by moving something out of it.
        const QMap<QString, QByteArray> before = TreeSnapshot::of(root.path());

        recover();

        QCOMPARE(TreeSnapshot::of(root.path()), before);
    }

    // The control for the rows above: a journal of ours with nothing in the way puts the old
    // item back and the staging folder goes.
    void ourJournalPutsTheOldItemBack() {
        const QString staging = path(u"Packs/.ostrel-staging-dead01"_s);
        BundleFixture::writeFile(staging + u"/replaced-x/item/take.wav"_s, "old drums");
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        QVERIFY((PlacementJournal{u"Drums"_s, u"replaced-x/item"_s, u"new"_s}.write(staging)));
        QMap<QString, QByteArray> expected = TreeSnapshot::of(root.path());
        // keys() returns a separate list, so removing entries from the map does not disturb the
        // loop. The prefix covers the staging folder and what lies below it.
        for (const QString& key : expected.keys()) {
            if (key.startsWith(u"Packs/.ostrel-staging-dead01"_s)) {
                expected.remove(key);
            }
        }
        // The old item is a folder, so it comes back as two entries: the folder under the target
        // name, and the file in it with its content unchanged.
        expected.insert(u"Packs/Drums"_s, "folder");
        expected.insert(u"Packs/Drums/take.wav"_s, "old drums");

        recover();

        QCOMPARE(TreeSnapshot::of(root.path()), expected);
    }
};

OSTREL_TEST_GUILESS_MAIN(RecoveryTrustTest)
#include "RecoveryTrustTest.moc"
