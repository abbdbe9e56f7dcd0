/*
 * Checks file digests, zip unpacking, staging folders, tree removal and item placement against
 * real files in temporary folders. Calls that may throw run through a helper that turns success,
 * an InstallError or a SystemError into one text, so a single comparison covers both the kind of
 * failure and its sentence. The tests share no state: each builds its own temporary folder and
 * inspects what is left in it afterwards. Several rely on permission bits, so content is put in
 * place first and locked after that.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <WriteLock.h>
#include <ZipFixture.h>
#include <functional>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/SystemError.h>
#include <installer/placement/PlaceItem.h>
#include <installer/placement/RemoveTree.h>
#include <installer/placement/StagingFolder.h>
#include <installer/placement/ZipArchive.h>
#include <installer/proofs/FileDigest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What an installer call ended with, as one comparable text.
QString outcome(const std::function<void()>& call) {
    // Only these two exception types become text; any other passes on to the caller.
    try {
        call();
    } catch (const InstallError& error) {
        // The kind's number leads the text, so two errors with the same sentence but different
        // kinds still compare unequal.
        return QStringLiteral("%1: %2").arg(int(error.kind())).arg(error.text());
    } catch (const SystemError& error) {
        return QStringLiteral("system error: ") + error.message();
    }
    return QStringLiteral("done");
}

// Must format an InstallError exactly as outcome() does, because the tests compare the two texts
// directly. Change both together.
QString expected(const InstallError& error) {
    return QStringLiteral("%1: %2").arg(int(error.kind())).arg(error.text());
}

using TestFiles::contents;
using TestFiles::writeFile;

// Reads with lstat, so a symbolic link is described itself and not what it leads to.
struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

using TestFiles::entriesOf;

// Sets nothing but the places; the staging tests read only places.support back from the result and
// pass the location on its own.
Installer practiceInstaller(const Places& places) {
    Installer installer;
    installer.places = places;
    return installer;
}

} // namespace

// QTest runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added.
class ArchivesTest : public QObject {
    Q_OBJECT

private slots:
    void digestIsLowerCaseHexOfWholeFile_data();
    void digestIsLowerCaseHexOfWholeFile();
    void digestOfMissingFileIsSystemError();
    void unzipUnpacksWholeArchive();
    void unzipRunsOnThreadWithoutEventLoop();
    void unzipFailureCarriesItsSentence_data();
    void unzipFailureCarriesItsSentence();
    void stagingFoldersArePrivateFreshAndBesideTheLocation();
    void stagingFolderForMissingLocationUsesNearestFolder();
    void stagingFolderRefusedIsCantWrite();
    void stagingGuardRemovesEvenReadOnlyContent();
    void removeTreeChangesNothingLinksLeadTo();
    void placeItemMovesAndReplaces();
    void placeItemKeepsOldItemWhenReplacingFails();
};

// The sizes sit around a read chunk of 1 MiB: nothing, a few bytes, exactly 1,048,576 bytes, one
// byte more, and 3,146,245 bytes, which leaves a partial last chunk of 517.
void ArchivesTest::digestIsLowerCaseHexOfWholeFile_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addRow("empty file") << QByteArray();
    QTest::addRow("three bytes") << QByteArray("abc");
    QTest::addRow("exactly one read chunk") << QByteArray(1024 * 1024, '\x07');
    QTest::addRow("one chunk and one byte") << QByteArray(1024 * 1024 + 1, 'z');
    QTest::addRow("several chunks") << QByteArray(3 * 1024 * 1024 + 517, '\xc3');
}

void ArchivesTest::digestIsLowerCaseHexOfWholeFile() {
    QFETCH(QByteArray, data);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("download.zip"));
    QVERIFY(writeFile(file, data));
    const QString digest = FileDigest::sha256(file);
    // The reference hashes the bytes in memory in one go, so the digest must not depend on how the
    // file is split while it is read.
    QCOMPARE(digest, QString::fromLatin1(
                         QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));
    // SHA-256 yields 32 bytes, and each takes two hex digits.
    QCOMPARE(digest.size(), 64);
    QCOMPARE(digest, digest.toLower());
}

// Each refusal must arrive as a SystemError whose message is the path, a colon and the reason;
// outcome() puts the prefix in front.
void ArchivesTest::digestOfMissingFileIsSystemError() {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("gone.zip"));
    QCOMPARE(outcome([&] { FileDigest::sha256(missing); }),
             QStringLiteral("system error: ") + missing +
                 QStringLiteral(": No such file or directory"));
    // A folder, a link or a pipe at the name is refused without being followed or waited on.
    QCOMPARE(outcome([&] { FileDigest::sha256(folder.path()); }),
             QStringLiteral("system error: ") + folder.path() +
                 QStringLiteral(": not a regular file"));
    // The link's target is an ordinary file that could be read, so the refusal can only be about
    // the link itself.
    const QString link = folder.filePath(QStringLiteral("link.zip"));
    const QString target = folder.filePath(QStringLiteral("target.zip"));
    QVERIFY(writeFile(target, "PK"));
    QVERIFY(QFile::link(target, link));
    QCOMPARE(outcome([&] { FileDigest::sha256(link); }),
             QStringLiteral("system error: ") + link + QStringLiteral(": not a regular file"));
    const QString pipe = folder.filePath(QStringLiteral("pipe.zip"));
    // Nothing opens this pipe for writing, so a plain blocking open for reading would wait
    // forever. That the test ends at all is part of the check.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(outcome([&] { FileDigest::sha256(pipe); }),
             QStringLiteral("system error: ") + pipe + QStringLiteral(": not a regular file"));
}

void ArchivesTest::unzipUnpacksWholeArchive() {
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("pack.zip"));
    // Pack/Empty has no file below it, so it can only appear if folder entries are unpacked in
    // their own right and not just as parents of files.
    QVERIFY(ZipFixture()
                .folder(QStringLiteral("Pack"))
                .folder(QStringLiteral("Pack/Empty"))
                .file(QStringLiteral("Pack/sound.wav"), "RIFF")
                .write(archive));
    const QString folder = root.filePath(QStringLiteral("into"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(outcome([&] { ZipArchive::unpack(archive, folder); }), QStringLiteral("done"));
    QCOMPARE(contents(folder + QStringLiteral("/Pack/sound.wav")), QByteArray("RIFF"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/Pack/Empty")).isDir());
}

void ArchivesTest::unzipRunsOnThreadWithoutEventLoop() {
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("pack.zip"));
    QVERIFY(ZipFixture().file(QStringLiteral("Pack/sound.wav"), "RIFF").write(archive));
    // The destination isn't created first here, so unpack must also make the missing folder for
    // the content check to hold.
    const QString folder = root.filePath(QStringLiteral("into"));
    QString result;
    // A plain std::thread runs no Qt event loop, so unpacking must finish without one. The result
    // is written on the worker and read only after join(), which orders the two without a lock. An
    // exception that outcome() doesn't catch would leave the thread's function and end the whole
    // process.
    std::thread worker([&] { result = outcome([&] { ZipArchive::unpack(archive, folder); }); });
    worker.join();
    QCOMPARE(result, QStringLiteral("done"));
    QCOMPARE(contents(folder + QStringLiteral("/Pack/sound.wav")), QByteArray("RIFF"));
}

// Empty bytes mean that no archive is written at all, unless zipSlip is set; then the test builds
// its own archive and ignores the bytes.
void ArchivesTest::unzipFailureCarriesItsSentence_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("zipSlip");
    ZipFixture good;
    good.folder(QStringLiteral("Pack")).file(QStringLiteral("Pack/a"), QByteArray(5000, 'a'));
    QTemporaryDir scratch;
    QVERIFY(good.write(scratch.filePath(QStringLiteral("good.zip"))));
    const QByteArray whole = contents(scratch.filePath(QStringLiteral("good.zip")));
    // Cutting 30 bytes takes away the end record, 22 bytes long when it carries no comment,
    // through which a zip reader finds the archive's directory.
    QTest::addRow("truncated") << whole.left(whole.size() - 30) << false;
    QTest::addRow("garbage") << QByteArray("this is not a zip archive at all") << false;
    QTest::addRow("missing") << QByteArray() << false;
    QTest::addRow("entry climbing out") << QByteArray() << true;
}

void ArchivesTest::unzipFailureCarriesItsSentence() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, zipSlip);
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("download.zip"));
    if (zipSlip) {
        QVERIFY(ZipFixture().file(QStringLiteral("../escaped"), "x").write(archive));
    } else if (!bytes.isEmpty()) {
        QVERIFY(writeFile(archive, bytes));
    }
    const QString folder = root.filePath(QStringLiteral("into"));
    QVERIFY(QDir().mkdir(folder));
    // Every row expects the same kind and sentence, so a damaged, a missing and a refused archive
    // look alike to the user.
    QCOMPARE(outcome([&] { ZipArchive::unpack(archive, folder); }),
             expected(InstallError::stepFailed(
                 QStringLiteral("A download couldn't be unpacked. Try again."))));
    // The entry's path is relative to the folder "into", so climbing one level would put the file
    // right here in root.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("escaped"))));
}

void ArchivesTest::stagingFoldersArePrivateFreshAndBesideTheLocation() {
    QTemporaryDir root;
    const QString location = root.filePath(QStringLiteral("Packs"));
    QVERIFY(QDir().mkdir(location));
    const Installer installer = practiceInstaller(Places{root.path(), location, root.path(), true});
    const StagingFolder first(StagingFolder::make(location, installer.places.support));
    const StagingFolder second(StagingFolder::make(location, installer.places.support));
    QVERIFY(first.path() != second.path());
    // Both objects are still alive, so this looks at two staging folders that exist side by side
    // for one location.
    for (const StagingFolder* staging : {&first, &second}) {
        QCOMPARE(QFileInfo(staging->path()).absolutePath(), location);
        // Fresh: nothing but the idle journal that ties it to this run.
        QCOMPARE(entriesOf(staging->path()), QStringList{QStringLiteral(".ostrel-journal")});
        const struct stat info = statOf(staging->path());
        QVERIFY(S_ISDIR(info.st_mode));
        // The mask keeps setuid, setgid and sticky along with the permission bits, so the folder
        // must have access for its owner and nothing more.
        QCOMPARE(info.st_mode & 07777, 0700u);
        // A rename can't cross file systems, so staging must be on the location's device for an
        // item to be moved into place without copying.
        QCOMPARE(info.st_dev, statOf(location).st_dev);
    }
}

void ArchivesTest::stagingFolderForMissingLocationUsesNearestFolder() {
    QTemporaryDir root;
    // None of these three nested folders exists, which leaves root as the nearest existing one,
    // and staging must appear directly in it.
    const QString location = root.filePath(QStringLiteral("Music/Velkaro Audio/Packs"));
    const Installer installer = practiceInstaller(Places{root.path(), location, root.path(), true});
    QString made;
    {
        // The inner scope destroys this object before the last check, which then shows that the
        // destructor removes the folder.
        const StagingFolder staging(StagingFolder::make(location, installer.places.support));
        made = staging.path();
        QCOMPARE(QFileInfo(made).absolutePath(), root.path());
        QVERIFY(QFileInfo(made).isDir());
        // Making a staging folder must not create the missing location as a side effect.
        QVERIFY(!QFileInfo::exists(location));
    }
    QVERIFY(!QFileInfo::exists(made));
}

void ArchivesTest::stagingFolderRefusedIsCantWrite() {
    QTemporaryDir root;
    const QString location = root.filePath(QStringLiteral("Packs"));
    QVERIFY(QDir().mkdir(location));
    const Installer installer = practiceInstaller(Places{root.path(), location, root.path(), true});
    // Declared after root and so destroyed before it: the lock is gone by the time the temporary
    // folder removes its content.
    const WriteLock lock(location);
    if (!lock.isLocked()) {
        QSKIP("this file system cannot make a folder unwritable");
    }
    QCOMPARE(outcome([&] { StagingFolder::make(location, installer.places.support); }),
             expected(InstallError::cantWrite(location)));
}

void ArchivesTest::stagingGuardRemovesEvenReadOnlyContent() {
    QTemporaryDir root;
    const QString kept = root.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkdir(kept));
    QVERIFY(writeFile(kept + QStringLiteral("/file"), "keep me"));
    const Installer installer =
        practiceInstaller(Places{root.path(), root.path(), root.path(), true});
    // Declared outside the try block so that the path outlives the staging object. If make()
    // itself threw an InstallError, this would stay empty, and the first check after the catch
    // would fail.
    QString made;
    try {
        const StagingFolder staging(StagingFolder::make(root.path(), installer.places.support));
        made = staging.path();
        QVERIFY(QDir().mkpath(staging.filePath(QStringLiteral("App.app/Contents"))));
        QVERIFY(writeFile(staging.filePath(QStringLiteral("App.app/Contents/file")), "x"));
        // A link inside leads out; removal must take the link, not what it leads to.
        QVERIFY(::symlink(QFile::encodeName(kept).constData(),
                          QFile::encodeName(staging.filePath(QStringLiteral("out"))).constData()) ==
                0);
        // Entries can't be unlinked from a folder without write permission, so the removal has to
        // give that permission back to both folders before it can empty them.
        for (const char* locked : {"App.app/Contents", "App.app"}) {
            QVERIFY(
                ::chmod(
                    QFile::encodeName(staging.filePath(QString::fromLatin1(locked))).constData(),
                    0500) == 0);
        }
        // The throw unwinds through the staging object, so its destructor does the removal, just
        // as when a real step fails midway.
        throw InstallError::wrongContents(QStringLiteral("App"));
    } catch (const InstallError&) {
    }
    QVERIFY(!made.isEmpty());
    QVERIFY(!QFileInfo::exists(made));
    QCOMPARE(entriesOf(root.path()), QStringList{QStringLiteral("kept")});
    QCOMPARE(contents(kept + QStringLiteral("/file")), QByteArray("keep me"));
}

// Folders are made writable only through the folder that was opened, never by a path a link
// could stand in for: what links lead to keeps its modes and its content.
void ArchivesTest::removeTreeChangesNothingLinksLeadTo() {
    QTemporaryDir root;
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + QStringLiteral("/file"), "keep me"));
    const QString tree = root.filePath(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/locked/shut")));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/read-only")));
    for (const QString& link : {tree + QStringLiteral("/read-only/to-folder"),
                                tree + QStringLiteral("/locked/shut/to-folder")}) {
        QVERIFY(QFile::link(outside, link));
    }
    QVERIFY(QFile::link(outside + QStringLiteral("/file"),
                        tree + QStringLiteral("/read-only/to-file")));
    const auto setMode = [](const QString& path, mode_t mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    QVERIFY(setMode(outside + QStringLiteral("/file"), 0400));
    QVERIFY(setMode(outside, 0500));
    // The inner folder is shut first: once "locked" has mode 0, no path through it resolves and
    // this chmod would fail.
    QVERIFY(setMode(tree + QStringLiteral("/locked/shut"), 0));
    QVERIFY(setMode(tree + QStringLiteral("/locked"), 0));
    QVERIFY(setMode(tree + QStringLiteral("/read-only"), 0500));

    QVERIFY(removeTree(tree));
    QVERIFY(!QFileInfo::exists(tree));
    // Removing the tree means opening up folders of mode 0 and 0500. Had that gone through one of
    // the links, it would show here as a changed mode on the outside folder or its file.
    QCOMPARE(statOf(outside).st_mode & 07777, mode_t(0500));
    QCOMPARE(statOf(outside + QStringLiteral("/file")).st_mode & 07777, mode_t(0400));
    QCOMPARE(contents(outside + QStringLiteral("/file")), QByteArray("keep me"));
    // Gives write permission back so that QTemporaryDir can remove this folder and its file when
    // the test ends.
    QVERIFY(setMode(outside, 0700));
}

void ArchivesTest::placeItemMovesAndReplaces() {
    QTemporaryDir root;
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    QVERIFY(QDir().mkpath(scratch + QStringLiteral("/new")));
    QVERIFY(writeFile(scratch + QStringLiteral("/new/file"), "new"));
    const QString target = root.filePath(QStringLiteral("Tape Loops"));

    // Nothing is at the target yet, so this first call is a plain move; the second one below has
    // to replace a folder.
    QVERIFY(placeItem(scratch + QStringLiteral("/new"), target, scratch));
    QCOMPARE(contents(target + QStringLiteral("/file")), QByteArray("new"));

    QVERIFY(QDir().mkpath(scratch + QStringLiteral("/newer")));
    QVERIFY(writeFile(scratch + QStringLiteral("/newer/file"), "newer"));
    // This extra file tells a replacement from a merge: afterwards the target may hold only what
    // came from "newer".
    QVERIFY(writeFile(target + QStringLiteral("/added by hand"), "mine"));
    QVERIFY(placeItem(scratch + QStringLiteral("/newer"), target, scratch));
    QCOMPARE(entriesOf(target), QStringList{QStringLiteral("file")});
    QCOMPARE(contents(target + QStringLiteral("/file")), QByteArray("newer"));
    // The replaced copy is gone, not left behind in the scratch folder; the journal is idle.
    QCOMPARE(entriesOf(scratch), QStringList{QStringLiteral(".ostrel-journal")});
}

void ArchivesTest::placeItemKeepsOldItemWhenReplacingFails() {
    QTemporaryDir root;
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    QVERIFY(QDir().mkpath(scratch + QStringLiteral("/new")));
    const QString target = root.filePath(QStringLiteral("Tape Loops"));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(writeFile(target + QStringLiteral("/file"), "old"));
    {
        // A locked parent refuses both the exchange and moving the old item aside.
        const WriteLock lock(root.path());
        if (!lock.isLocked()) {
            QSKIP("this file system cannot make a folder unwritable");
        }
        // The refusal comes back as false, not as an exception, so callers have to look at the
        // result.
        QVERIFY(!placeItem(scratch + QStringLiteral("/new"), target, scratch));
    }
    QCOMPARE(contents(target + QStringLiteral("/file")), QByteArray("old"));
    // The new item must still be in the scratch folder, so a failed call loses neither the old
    // copy nor the new one.
    QVERIFY(QFileInfo(scratch + QStringLiteral("/new")).isDir());
}

// Defines the entry function that the executable's shared main calls for this class. It sets up a
// QCoreApplication, so the tests need no display.
OSTREL_TEST_GUILESS_MAIN(ArchivesTest)
#include "ArchivesTest.moc"
