/*
 * Checks reading and replacing of files by putting different things at a path, such as a regular
 * file, a link, a pipe, a folder or a device, and looking at what comes back. The data slots name
 * the thing to plant. The test slots build it in a temporary folder of their own, call BoundedFile
 * or ReplacedFile, and compare the refusal, the bytes and what is left on disk. No state is shared
 * between rows, so they can run in any order.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <fcntl.h>
#include <platform/files/BoundedFile.h>
#include <platform/files/ReplacedFile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Refusal = BoundedFile::Refusal;
using Kind = BoundedFile::Kind;

// The result is a temporary: a pointer taken from it with constData() is good until the end of the
// full expression, so it is passed straight into a call and never stored.
QByteArray name(const QString& path) {
    return QFile::encodeName(path);
}

using TestFiles::contents;
using TestFiles::writeFile;

} // namespace

// Lets a Refusal travel through a test column, which QFETCH reads back by type. It stands outside
// the unnamed namespace because the macro specialises a Qt template and has to be expanded at
// global scope.
Q_DECLARE_METATYPE(Refusal)

// The one reader for files someone may have planted, and the one writer that replaces them.
// Every row that is refused must answer at once: a pipe that held the reader would hang the
// test.
class BoundedFileTest : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyRegularFilesOfTheirSize_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<Refusal>("refusal");

        QTest::addRow("a regular file") << u"file"_s << Refusal::none;
        QTest::addRow("an empty file") << u"empty"_s << Refusal::none;
        // This row and the next pin the bound from both sides: a size equal to the limit is read
        // whole, and one more byte is refused.
        QTest::addRow("a file of exactly the largest size") << u"largest"_s << Refusal::none;
        QTest::addRow("one byte past the largest size") << u"pastLargest"_s << Refusal::tooLarge;
        QTest::addRow("1.5 GB of holes") << u"sparse"_s << Refusal::tooLarge;
        QTest::addRow("nothing there") << u"missing"_s << Refusal::missing;
        QTest::addRow("a link to a regular file") << u"link"_s << Refusal::notAFile;
        QTest::addRow("a pipe nobody writes to") << u"pipe"_s << Refusal::notAFile;
        QTest::addRow("a folder") << u"folder"_s << Refusal::notAFile;
        QTest::addRow("a device") << u"device"_s << Refusal::notAFile;
    }

    void readsOnlyRegularFilesOfTheirSize() {
        QFETCH(QString, planted);
        QFETCH(Refusal, refusal);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"state.json"_s);
        const QString target = folder.filePath(u"target.json"_s);
        QVERIFY(writeFile(target, "{\"published\":1}"));
        // Asked of the reader instead of written out here, so the two boundary rows follow the
        // limit if it changes.
        const std::size_t largest = BoundedFile::largest(Kind::state);

        // Stays empty for the empty file and for the rows that plant something other than bytes.
        QByteArray expected;
        if (planted == u"file") {
            expected = "{\"published\":1700000000}";
        } else if (planted == u"largest") {
            expected = QByteArray(qsizetype(largest), 'x');
        } else if (planted == u"pastLargest") {
            expected = QByteArray(qsizetype(largest) + 1, 'x');
        }
        // "missing" matches no branch here or below, so nothing is created at the path for that
        // row.
        if (planted == u"file" || planted == u"empty" || planted == u"largest" ||
            planted == u"pastLargest") {
            QVERIFY(writeFile(path, expected));
        } else if (planted == u"sparse") {
            QVERIFY(writeFile(path, {}));
            // Growing an empty file this way sets its size to 1,610,612,736 bytes without writing
            // them, so the row stays quick and needs hardly any disk space.
            QCOMPARE(::truncate(name(path).constData(), 1536LL * 1024 * 1024), 0);
        } else if (planted == u"link") {
            // The target is a small regular file that would be read without complaint, so a
            // refusal here can come only from the link itself.
            QVERIFY(QFile::link(target, path));
        } else if (planted == u"pipe") {
            QCOMPARE(::mkfifo(name(path).constData(), 0600), 0);
        } else if (planted == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (planted == u"device") {
            // Endless zeros, as /dev/zero gives.
            if (::mknod(name(path).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
                // Making a device node usually needs privileges. The skip ends this row alone; the
                // others still run.
                QSKIP("this machine cannot make a device");
            }
        }

        const BoundedFile::Contents byPath = BoundedFile::read(name(path).constData(), Kind::state);
        QCOMPARE(byPath.refusal, refusal);
        // A refused read must hand over no bytes at all, not even the part that would have fitted
        // under the limit.
        QCOMPARE(QByteArray::fromStdString(byPath.bytes),
                 refusal == Refusal::none ? expected : QByteArray());

        // The same through the open folder, as a reader that walks by descriptor asks.
        const int fd = ::open(name(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        const BoundedFile::Contents byFolder = BoundedFile::readAt(fd, "state.json", Kind::state);
        ::close(fd);
        // Compared after the descriptor is closed, because a failing QCOMPARE returns from the
        // method at once.
        QCOMPARE(byFolder, byPath);
        // Nothing read changes anything.
        QCOMPARE(contents(target), QByteArray("{\"published\":1}"));
    }

    void openRegularRefusesLinksAndPipes_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<Refusal>("refusal");
        QTest::addRow("a large archive") << u"file"_s << Refusal::none;
        QTest::addRow("a link to an archive") << u"link"_s << Refusal::notAFile;
        QTest::addRow("a pipe") << u"pipe"_s << Refusal::notAFile;
    }

    void openRegularRefusesLinksAndPipes() {
        QFETCH(QString, planted);
        QFETCH(Refusal, refusal);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"release.zip"_s);
        const QString target = folder.filePath(u"elsewhere.zip"_s);
        QVERIFY(writeFile(target, "PK"));
        if (planted == u"file") {
            // Streamed, never held: no bound on its size.
            QVERIFY(writeFile(path, {}));
            QCOMPARE(::truncate(name(path).constData(), 64LL * 1024 * 1024), 0);
        } else if (planted == u"link") {
            QVERIFY(QFile::link(target, path));
        } else {
            QCOMPARE(::mkfifo(name(path).constData(), 0600), 0);
        }
        // Starts as a value no row expects, so a call that forgot to set it, even on success,
        // would fail the next comparison.
        Refusal why = Refusal::unreadable;
        const int fd = BoundedFile::openRegular(name(path).constData(), why);
        QCOMPARE(why, refusal);
        // A descriptor comes back exactly when nothing was refused, and closing it is then up to
        // the caller.
        QCOMPARE(fd >= 0, refusal == Refusal::none);
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // There is no column for an outcome: whatever was at the path before, each row must end in the
    // same state.
    void replacesALinkInsteadOfWritingThroughIt_data() {
        QTest::addColumn<QString>("planted");
        QTest::addRow("nothing there") << u"missing"_s;
        QTest::addRow("an older file") << u"file"_s;
        QTest::addRow("a link to someone else's file") << u"link"_s;
        QTest::addRow("a pipe") << u"pipe"_s;
    }

    void replacesALinkInsteadOfWritingThroughIt() {
        QFETCH(QString, planted);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"catalog.json"_s);
        const QString signature = folder.filePath(u"catalog.sig"_s);
        const QString elsewhere = folder.filePath(u"someone else's.txt"_s);
        QVERIFY(writeFile(elsewhere, "theirs"));
        if (planted == u"file") {
            QVERIFY(writeFile(path, "old"));
        } else if (planted == u"link") {
            QVERIFY(QFile::link(elsewhere, path));
        } else if (planted == u"pipe") {
            QCOMPARE(::mkfifo(name(path).constData(), 0600), 0);
        }

        // The pointers stay valid throughout the call because the temporaries from name() live
        // until the whole expression ends.
        QVERIFY(ReplacedFile::writeTogether(
            {{name(path).constData(), "new"}, {name(signature).constData(), "signed"}}));

        // Needed beside the content check, which would follow a link and still find "new".
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(contents(path), QByteArray("new"));
        QCOMPARE(contents(signature), QByteArray("signed"));
        QCOMPARE(contents(elsewhere), QByteArray("theirs"));
        // Other users get neither read nor write permission on the new file; masking leaves the
        // owner and group bits unjudged. The three files counted below are the catalog, its
        // signature and the bystander.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        // No new file is left beside them.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System).size(), 3);
    }

    void aFailedWriteLeavesEveryOldFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"catalog.json"_s);
        QVERIFY(writeFile(path, "old"));
        // The second file's folder does not exist: nothing may be replaced.
        const QString unreachable = folder.filePath(u"missing/catalog.sig"_s);
        // The writable file comes first on purpose: a writer that replaced each file as it went
        // would have changed catalog.json before failing on the second.
        QVERIFY(!ReplacedFile::writeTogether(
            {{name(path).constData(), "new"}, {name(unreachable).constData(), "signed"}}));
        QCOMPARE(contents(path), QByteArray("old"));
        // The exact listing also shows that the failed attempt left no half-finished file behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System),
                 QStringList{u"catalog.json"_s});
    }
};

OSTREL_TEST_GUILESS_MAIN(BoundedFileTest)
#include "BoundedFileTest.moc"
