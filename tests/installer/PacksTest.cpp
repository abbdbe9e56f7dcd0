/*
 * Installs packs from small zip archives into a temporary home and checks what is left on disk:
 * the pack's folder, the records file, staging folders and the Trash. A typical test makes a Home,
 * perhaps with an older pack in it, writes a ZipFixture to the home's zip path, runs the install
 * and compares the outcome as text. Tests of refusals also compare a snapshot of the home from
 * before with one from after, so a stray file or changed mode fails them. Home sets an environment
 * variable for the whole process, so two of them shouldn't be in use at once.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <TestEntry.h>
#include <TestFiles.h>
#include <WriteLock.h>
#include <ZipFixture.h>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/SystemError.h>
#include <installer/placement/PathChecks.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves as the item's name and as the default folder in Home::pack, which agree because an item
// without a folder is installed under its name.
const QString packName = QStringLiteral("Tape Loops");

// Puts the kind's number before the text, so that two errors about the same name but of different
// kinds don't compare equal.
QString describe(const InstallError& error) {
    return QStringLiteral("%1: %2").arg(int(error.kind())).arg(error.text());
}

using TestFiles::contents;
using TestFiles::writeFile;

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the permission
// bits with setuid, setgid and sticky; -1 means the path couldn't be examined.
int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

using TestFiles::entriesOf;

// Version 2.0 and build 12 reappear in the expected records below, and differ from the 1.0 and 4
// of installOldVersion, so a test can tell which record it reads. Without a folder the item's name
// decides where the pack goes.
CatalogItem tapeLoops(const std::optional<QString>& folder = std::nullopt) {
    CatalogItem item;
    item.id = QStringLiteral("tape-loops");
    item.name = packName;
    item.kind = CatalogItem::Kind::pack;
    item.version = QStringLiteral("2.0");
    item.build = 12;
    item.folder = folder;
    return item;
}

// The pack's content as the maker ships it, under whatever top folder name.
ZipFixture& addPackContent(ZipFixture& zip, const QString& top) {
    // The empty folder, the executable mode and the hidden file are there because each is easily
    // lost in unpacking. The same fixture is returned, so callers can add entries or write it
    // straight away.
    return zip.folder(top)
        .file(top + QStringLiteral("/loop.wav"), "RIFF loop")
        .folder(top + QStringLiteral("/Empty"))
        .folder(top + QStringLiteral("/tools"))
        .file(top + QStringLiteral("/tools/render"), "#!/bin/sh\n", 0755)
        .file(top + QStringLiteral("/.settings"), "hidden");
}

// A user's home with the installer's folders below it, as a practice run sees them.
class Home {
    // Must stay declared before places: members are initialized in the order of declaration, and
    // places is built from this folder's path.
    QTemporaryDir m_dir;

public:
    // Only names the folders and creates none of them, so the snapshot of a new Home is empty and
    // a test has to make the folders it wants to find.
    Home()
        : m_dir(), places{
                       m_dir.filePath(QStringLiteral("Applications")),
                       m_dir.filePath(QStringLiteral("Music/Velkaro Audio/Packs")),
                       m_dir.filePath(QStringLiteral("Library/Application Support/Velkaro Ostrel")),
                       true} {
        // A folder that goes to the Trash goes to this home's, never the real user's.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder()));
    }

    Places places;
    // Gives a new installer on each call, so what a later call knows of an earlier install must
    // come from the disk.
    Installer installer() const {
        Installer installer;
        installer.places = places;
        return installer;
    }
    // Lies at the top of the home, outside the packs and support folders, so it doesn't show up in
    // listings of those.
    QString zip() const { return m_dir.filePath(QStringLiteral("download.zip")); }
    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data")); }
    QString pack(const QString& name = packName) const {
        return places.packs + QLatin1Char('/') + name;
    }
    QString recordsFile() const { return places.support + QStringLiteral("/installed.json"); }

    // What an installation ends with, as one comparable text.
    QString install(const CatalogItem& item) const {
        // Turns both kinds of installer error into text, so that a test needs one comparison for
        // success and failure alike. Any other exception passes through and fails the test.
        try {
            installer().installPack(item, zip());
        } catch (const InstallError& error) {
            return describe(error);
        } catch (const SystemError& error) {
            return QStringLiteral("system error: ") + error.message();
        }
        return QStringLiteral("done");
    }

    // A pack installed earlier, with a file the user added by hand, and two records.
    bool installOldVersion() const {
        // Neither old.wav nor the hand-made file is in the new pack, so their absence later shows
        // that the folder was replaced and not merged. The tape-loops record marks the folder as
        // the installer's own; without it the folder would go to the Trash. The other record shows
        // whether foreign entries survive.
        return QDir().mkpath(pack()) && writeFile(pack() + QStringLiteral("/old.wav"), "old") &&
               writeFile(pack() + QStringLiteral("/added by hand.txt"), "mine") &&
               QDir().mkpath(places.support) &&
               writeFile(recordsFile(), R"({"other":{"version":"5.1","build":3},)"
                                        R"("tape-loops":{"version":"1.0","build":4}})");
    }

    // Every item in the home except the download: name, kind, mode and content digest.
    QStringList snapshot() const {
        QStringList items;
        // Hidden is needed for names that start with a dot, and System for links whose target is
        // missing. Links to folders are listed but not entered.
        QDirIterator it(m_dir.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Some tests take the first snapshot before they write the download, so counting it
            // would make every comparison fail.
            if (path == zip()) {
                continue;
            }
            const QByteArray digest =
                QCryptographicHash::hash(contents(path), QCryptographicHash::Md5).toHex();
            // One line per item, with the path relative to the home, 1 or 0 for a folder or not,
            // and the mode in octal, so that 0755 reads 755.
            items.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(path.mid(m_dir.path().size()))
                             .arg(it.fileInfo().isDir())
                             .arg(modeOf(path), 0, 8)
                             .arg(QString::fromLatin1(digest)));
        }
        // The iterator promises no order, so two snapshots of the same tree could differ without
        // this.
        items.sort();
        return items;
    }

    // Staging folders anywhere in the home.
    QStringList stagingLeftovers() const {
        QStringList found;
        // The staging names begin with a dot, so without the Hidden flag the search would find
        // nothing and the checks would pass for no reason.
        QDirIterator it(m_dir.path(), {QStringLiteral(".ostrel-staging-*")},
                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found.append(it.next());
        }
        return found;
    }
};

} // namespace

class PacksTest : public QObject {
    Q_OBJECT

private slots:
    void installsTheOneFolderUnderItsCatalogName_data();
    void installsTheOneFolderUnderItsCatalogName();
    void refusesArchivesOfTheWrongShape_data();
    void refusesArchivesOfTheWrongShape();
    void refusesFolderNamesLeavingThePacksFolder_data();
    void refusesFolderNamesLeavingThePacksFolder();
    void refusesDamagedArchives_data();
    void refusesDamagedArchives();
    void updateReplacesTheWholeFolderAndItsRecord();
    void recordsFileGainsThisPack_data();
    void recordsFileGainsThisPack();
    void unwritablePacksFolderIsCantWrite_data();
    void unwritablePacksFolderIsCantWrite();
    void failedReplaceKeepsTheInstalledPack_data();
    void failedReplaceKeepsTheInstalledPack();
    void unwritableSupportFolderKeepsNewPackAndOldRecord_data();
    void unwritableSupportFolderKeepsNewPackAndOldRecord();
    void savedRecordsAreCompactAndReadBack();
    void noLinkRuleReadsNamesAsBytes();
    void aFolderNoRecordListsGoesToTheTrash_data();
    void aFolderNoRecordListsGoesToTheTrash();
    void packIsOnDiskBeforeItTakesItsPlace_data();
    void packIsOnDiskBeforeItTakesItsPlace();
};

// The archive's own top folder is called Pack Two in each row, so a pack that keeps that name
// matches none of the expected results.
void PacksTest::installsTheOneFolderUnderItsCatalogName_data() {
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<bool>("withLeftovers");
    QTest::addColumn<QString>("installedAs");
    QTest::addRow("renamed to its folder")
        << std::optional(QStringLiteral("Alpha Tones")) << false << "Alpha Tones";
    QTest::addRow("named after the item without a folder")
        << std::optional<QString>() << false << packName;
    QTest::addRow("beside __MACOSX and .DS_Store")
        << std::optional(QStringLiteral("Alpha Tones")) << true << "Alpha Tones";
}

void PacksTest::installsTheOneFolderUnderItsCatalogName() {
    QFETCH(std::optional<QString>, folder);
    QFETCH(bool, withLeftovers);
    QFETCH(QString, installedAs);
    Home home;
    ZipFixture zip;
    // These add two more entries at the top level. The install must still see Pack Two as the only
    // folder.
    if (withLeftovers) {
        zip.folder(QStringLiteral("__MACOSX/Pack Two"))
            .file(QStringLiteral("__MACOSX/Pack Two/._loop.wav"), "apple double")
            .file(QStringLiteral(".DS_Store"), "finder");
    }
    QVERIFY(addPackContent(zip, QStringLiteral("Pack Two")).write(home.zip()));

    QCOMPARE(home.install(tapeLoops(folder)), QStringLiteral("done"));

    const QString pack = home.pack(installedAs);
    // The packs folder holds this one entry, so neither the archive's folder name nor the
    // leftovers came along.
    QCOMPARE(entriesOf(home.places.packs), QStringList{installedAs});
    QCOMPARE(entriesOf(pack), QStringList({QStringLiteral(".settings"), QStringLiteral("Empty"),
                                           QStringLiteral("loop.wav"), QStringLiteral("tools")}));
    QCOMPARE(contents(pack + QStringLiteral("/loop.wav")), QByteArray("RIFF loop"));
    QCOMPARE(modeOf(pack + QStringLiteral("/tools/render")), 0755);
    // The record is filed under the item's id, not under its name or the folder it was installed
    // as.
    QCOMPARE(contents(home.recordsFile()),
             QByteArray(R"({"tape-loops":{"version":"2.0","build":12}})"));
    QCOMPARE(home.stagingLeftovers(), QStringList());
    // An install keeps the download unless told otherwise.
    QVERIFY(QFileInfo::exists(home.zip()));
}

void PacksTest::refusesArchivesOfTheWrongShape_data() {
    QTest::addColumn<QString>("shape");
    QTest::addRow("two top folders") << "two";
    QTest::addRow("a single file") << "file";
    // This shape has no branch in the test, so the archive is written without entries.
    QTest::addRow("nothing") << "empty";
    QTest::addRow("only archiver leftovers") << "leftovers";
    QTest::addRow("a link three folders deep") << "deep link";
    QTest::addRow("the top entry is a link to a folder") << "top link";
    QTest::addRow("a link inside a folder no one may list") << "locked link";
}

// An older pack is installed first, so the snapshots show that a refusal leaves the pack, its
// hand-made file and the records as they were.
void PacksTest::refusesArchivesOfTheWrongShape() {
    QFETCH(QString, shape);
    Home home;
    QVERIFY(home.installOldVersion());
    const QStringList before = home.snapshot();
    ZipFixture zip;
    if (shape == QLatin1String("two")) {
        addPackContent(zip, QStringLiteral("Pack"));
        // One extra top folder is enough for refusal, even an empty one, as nothing says which of
        // the two is the pack.
        zip.folder(QStringLiteral("Extras"));
    } else if (shape == QLatin1String("file")) {
        zip.file(QStringLiteral("loop.wav"), "RIFF");
    } else if (shape == QLatin1String("leftovers")) {
        zip.folder(QStringLiteral("__MACOSX")).file(QStringLiteral(".DS_Store"), "finder");
    } else if (shape == QLatin1String("deep link")) {
        // From Pack/a/b/c the target climbs three levels to Pack/loop.wav, so the link stays
        // inside the pack. It is refused all the same: the rule is no links at all, at any depth.
        addPackContent(zip, QStringLiteral("Pack"))
            .folder(QStringLiteral("Pack/a/b/c"))
            .symlink(QStringLiteral("Pack/a/b/c/link"), QStringLiteral("../../../loop.wav"));
    } else if (shape == QLatin1String("top link")) {
        // The real folder's name is hidden, so the link alone is the one top entry.
        addPackContent(zip, QStringLiteral(".real"))
            .symlink(QStringLiteral("Pack"), QStringLiteral(".real"));
    } else if (shape == QLatin1String("locked link")) {
        // Mode 0 keeps an ordinary user from listing the folder. A search for links that can't
        // look inside must not conclude that there are none.
        addPackContent(zip, QStringLiteral("Pack"))
            .folder(QStringLiteral("Pack/locked"), 0)
            .symlink(QStringLiteral("Pack/locked/link"), QStringLiteral("../loop.wav"));
    }
    QVERIFY(zip.write(home.zip()));

    QCOMPARE(home.install(tapeLoops()), describe(InstallError::wrongContents(packName)));
    QCOMPARE(home.snapshot(), before);
    QCOMPARE(home.stagingLeftovers(), QStringList());
}

void PacksTest::refusesFolderNamesLeavingThePacksFolder_data() {
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<QString>("name");
    QTest::addRow("absolute") << std::optional(QStringLiteral("/tmp/Pack")) << packName;
    // A folder that is given but empty is not the same as no folder: it is refused, and the item's
    // name doesn't step in for it.
    QTest::addRow("empty") << std::optional(QString()) << packName;
    QTest::addRow("dot") << std::optional(QStringLiteral(".")) << packName;
    QTest::addRow("dot dot") << std::optional(QStringLiteral("..")) << packName;
    QTest::addRow("climbing") << std::optional(QStringLiteral("../Escaped")) << packName;
    QTest::addRow("nested") << std::optional(QStringLiteral("Velkaro/Pack")) << packName;
    // With no folder given the name becomes the folder name, so it has to pass the same check as a
    // folder from the catalog.
    QTest::addRow("climbing name standing in") << std::optional<QString>() << "../../Escaped";
}

void PacksTest::refusesFolderNamesLeavingThePacksFolder() {
    QFETCH(std::optional<QString>, folder);
    QFETCH(QString, name);
    Home home;
    ZipFixture zip;
    QVERIFY(addPackContent(zip, QStringLiteral("Pack")).write(home.zip()));
    CatalogItem item = tapeLoops(folder);
    item.name = name;

    // The error carries the item's name, even when the folder was what got the item refused.
    QCOMPARE(home.install(item), describe(InstallError::wrongContents(name)));
    // Refused before anything was touched: not even the packs folder was made.
    QCOMPARE(home.snapshot(), QStringList());
}

void PacksTest::refusesDamagedArchives_data() {
    QTest::addColumn<QString>("damage");
    QTest::addRow("truncated") << "truncated";
    QTest::addRow("garbage bytes") << "garbage";
    QTest::addRow("entry climbing out") << "climbing";
    QTest::addRow("absolute entry") << "absolute";
    QTest::addRow("link out, then a write through it") << "link";
    QTest::addRow("a link named with an invalid byte") << "invalid link name";
    QTest::addRow("a file named with an invalid byte") << "invalid file name";
}

// Each kind of damage must end in the same unpacking error and leave the older pack untouched. Bad
// entries are added while the archive is built; truncation and garbage are applied to the finished
// file.
void PacksTest::refusesDamagedArchives() {
    QFETCH(QString, damage);
    Home home;
    QVERIFY(home.installOldVersion());
    const QStringList before = home.snapshot();
    ZipFixture zip;
    addPackContent(zip, QStringLiteral("Pack"));
    if (damage == QLatin1String("climbing")) {
        zip.file(QStringLiteral("../../../escaped"), "x");
    } else if (damage == QLatin1String("absolute")) {
        // The absolute path points into this home's packs folder, so that a file written there
        // would show up in the snapshot.
        zip.file(home.places.packs + QStringLiteral("/escaped"), "x");
    } else if (damage == QLatin1String("link")) {
        // If the link were followed, the second entry would land in the real packs folder, which
        // exists because an older pack was installed.
        zip.symlink(QStringLiteral("Pack/out"), home.places.packs)
            .file(QStringLiteral("Pack/out/escaped"), "x");
    } else if (damage == QLatin1String("invalid link name")) {
        // The byte 0xff occurs nowhere in valid UTF-8, so this name can't be read as text.
        zip.rawSymlink("Pack/\xff.wav", QStringLiteral("loop.wav"));
    } else if (damage == QLatin1String("invalid file name")) {
        // The byte 0xe9 is an accented e in Latin-1. In UTF-8 it starts a sequence of three bytes,
        // and the dot after it can't continue one.
        zip.rawFile("Pack/caf\xe9.wav", "RIFF");
    }
    QVERIFY(zip.write(home.zip()));
    const QByteArray whole = contents(home.zip());
    if (damage == QLatin1String("truncated")) {
        // Keeps the first two thirds, so 900 bytes would become 600. A zip's directory of entries
        // ends the file, so the cut archive has lost its closing record.
        QVERIFY(writeFile(home.zip(), whole.left(whole.size() * 2 / 3)));
    } else if (damage == QLatin1String("garbage")) {
        QVERIFY(writeFile(home.zip(), QByteArray(2048, '\x13')));
    }

    // The sentence is spelled out here, so a change of its wording fails this test too.
    QCOMPARE(home.install(tapeLoops()), describe(InstallError::stepFailed(QStringLiteral(
                                            "A download couldn't be unpacked. Try again."))));
    QCOMPARE(home.snapshot(), before);
    QCOMPARE(home.stagingLeftovers(), QStringList());
}

void PacksTest::updateReplacesTheWholeFolderAndItsRecord() {
    Home home;
    QVERIFY(home.installOldVersion());
    ZipFixture zip;
    // The archive's folder has another name than the installed one, so the update must find the
    // old pack by the item and not by what the archive calls it.
    QVERIFY(addPackContent(zip, QStringLiteral("Tape Loops 2")).write(home.zip()));

    QCOMPARE(home.install(tapeLoops()), QStringLiteral("done"));

    // The older pack's files are gone, the one added by hand included: a recorded pack is replaced
    // whole.
    QCOMPARE(entriesOf(home.pack()),
             QStringList({QStringLiteral(".settings"), QStringLiteral("Empty"),
                          QStringLiteral("loop.wav"), QStringLiteral("tools")}));
    QCOMPARE(entriesOf(home.places.packs), QStringList{packName});
    const Installer::Records expected{{QStringLiteral("other"), {QStringLiteral("5.1"), 3}},
                                      {QStringLiteral("tape-loops"), {QStringLiteral("2.0"), 12}}};
    // Read back from the file by a new installer. The other pack's record must survive with its
    // own version and build.
    QCOMPARE(home.installer().records(), expected);
    QCOMPARE(home.stagingLeftovers(), QStringList());
}

void PacksTest::recordsFileGainsThisPack_data() {
    QTest::addColumn<std::optional<QByteArray>>("recordsBefore");
    QTest::addColumn<QByteArray>("recordsAfter");
    QTest::addColumn<bool>("keptAside");
    QTest::addRow("support folder does not exist yet")
        << std::optional<QByteArray>()
        << QByteArray(R"({"tape-loops":{"version":"2.0","build":12}})") << false;
    // Saving writes the file anew: ids in sorted order, version before build, and fields the
    // installer doesn't know, such as note, left out.
    QTest::addRow("other packs' records are kept")
        << std::optional(QByteArray(R"({ "zeta": {"build": 9, "version": "0.9", "note": "x"},)"
                                    R"( "alpha": {"version": "1.0", "build": 1} })"))
        << QByteArray(R"({"alpha":{"version":"1.0","build":1},)"
                      R"("tape-loops":{"version":"2.0","build":12},)"
                      R"("zeta":{"version":"0.9","build":9}})")
        << false;
    // A file that cannot be read counts as empty, but is kept aside, never overwritten.
    QTest::addRow("not JSON") << std::optional(QByteArray("{\"alpha\": {\"version\": \"1.0\""))
                              << QByteArray(R"({"tape-loops":{"version":"2.0","build":12}})")
                              << true;
    // This is valid JSON, but one incomplete record makes the whole file count as unreadable, and
    // alpha isn't carried over.
    QTest::addRow("a record without its build")
        << std::optional(QByteArray(R"({"alpha":{"version":"1.0"}})"))
        << QByteArray(R"({"tape-loops":{"version":"2.0","build":12}})") << true;
}

void PacksTest::recordsFileGainsThisPack() {
    QFETCH(std::optional<QByteArray>, recordsBefore);
    QFETCH(QByteArray, recordsAfter);
    QFETCH(bool, keptAside);
    Home home;
    if (recordsBefore) {
        QVERIFY(QDir().mkpath(home.places.support));
        QVERIFY(writeFile(home.recordsFile(), *recordsBefore));
    }
    ZipFixture zip;
    QVERIFY(addPackContent(zip, QStringLiteral("Pack")).write(home.zip()));

    QCOMPARE(home.install(tapeLoops()), QStringLiteral("done"));
    QCOMPARE(contents(home.recordsFile()), recordsAfter);
    QStringList entries = entriesOf(home.places.support);
    // Takes out the file that must be there, so what remains in the list is only what was set
    // aside.
    QVERIFY(entries.removeOne(QStringLiteral("installed.json")));
    if (!keptAside) {
        QCOMPARE(entries, QStringList());
    } else {
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().startsWith(QStringLiteral("installed.json.unreadable-")));
        // The copy set aside must hold the old bytes exactly, as nothing else keeps the records
        // that couldn't be read.
        QCOMPARE(contents(home.places.support + QLatin1Char('/') + entries.first()),
                 *recordsBefore);
    }
}

void PacksTest::unwritablePacksFolderIsCantWrite_data() {
    QTest::addColumn<bool>("packsIsAFile");
    QTest::addRow("packs folder locked") << false;
    QTest::addRow("a file where the packs folder belongs") << true;
}

void PacksTest::unwritablePacksFolderIsCantWrite() {
    QFETCH(bool, packsIsAFile);
    Home home;
    ZipFixture zip;
    QVERIFY(addPackContent(zip, QStringLiteral("Pack")).write(home.zip()));
    if (packsIsAFile) {
        // Makes only the parent, leaving the last part of the path free for a plain file.
        QVERIFY(QDir().mkpath(QFileInfo(home.places.packs).path()));
        QVERIFY(writeFile(home.places.packs, "not a folder"));
    } else {
        QVERIFY(home.installOldVersion());
    }
    const QStringList before = home.snapshot();
    {
        // Tests may run as root, who ignores permissions: the lock uses the immutable flag.
        const WriteLock lock(home.places.packs);
        // The lock matters only for the row with a real folder; in the other row the file itself
        // is the obstacle. The skip leaves the test at once.
        if (!packsIsAFile && !lock.isLocked()) {
            QSKIP("this file system cannot make a folder unwritable");
        }
        QCOMPARE(home.install(tapeLoops()), describe(InstallError::cantWrite(home.places.packs)));
    }
    QCOMPARE(home.snapshot(), before);
    QCOMPARE(home.stagingLeftovers(), QStringList());
}

void PacksTest::failedReplaceKeepsTheInstalledPack_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("lockOldCopy");
    QTest::addRow("installed copy cannot be moved") << packName << true;
    // Common file systems allow 255 bytes in a name, so 300 letters pass the check for a plain
    // folder name and fail only when the pack is put in place.
    QTest::addRow("folder name too long for the file system") << QString(300, u'x') << false;
}

void PacksTest::failedReplaceKeepsTheInstalledPack() {
    QFETCH(QString, folder);
    QFETCH(bool, lockOldCopy);
    Home home;
    QVERIFY(home.installOldVersion());
    ZipFixture zip;
    QVERIFY(addPackContent(zip, QStringLiteral("Pack")).write(home.zip()));
    const QStringList before = home.snapshot();
    {
        // An optional lets one row take the lock and the other go without, while the closing brace
        // still ends it before the home is examined.
        std::optional<WriteLock> lock;
        if (lockOldCopy) {
            lock.emplace(home.pack());
            if (!lock->isLocked()) {
                QSKIP("this file system cannot make a folder unwritable");
            }
        }
        // Both rows name the packs folder in the error, though in the first the locked folder is
        // the pack inside it.
        QCOMPARE(home.install(tapeLoops(folder)),
                 describe(InstallError::cantWrite(home.places.packs)));
    }
    QCOMPARE(home.snapshot(), before);
    QCOMPARE(home.stagingLeftovers(), QStringList());
}

void PacksTest::unwritableSupportFolderKeepsNewPackAndOldRecord_data() {
    QTest::addColumn<bool>("supportIsAFile");
    QTest::addRow("support folder locked") << false;
    QTest::addRow("a file where the support folder belongs") << true;
}

void PacksTest::unwritableSupportFolderKeepsNewPackAndOldRecord() {
    QFETCH(bool, supportIsAFile);
    Home home;
    QVERIFY(home.installOldVersion());
    if (supportIsAFile) {
        // The order matters: rmdir removes only an empty folder, so the records file has to go
        // first, and a plain file can take the path only after that.
        QVERIFY(QFile::remove(home.recordsFile()));
        QVERIFY(QDir().rmdir(home.places.support));
        QVERIFY(writeFile(home.places.support, "not a folder"));
    }
    const QByteArray recordsBefore = contents(home.recordsFile());
    ZipFixture zip;
    QVERIFY(addPackContent(zip, QStringLiteral("Pack")).write(home.zip()));
    {
        const WriteLock lock(home.places.support);
        if (!supportIsAFile && !lock.isLocked()) {
            QSKIP("this file system cannot make a folder unwritable");
        }
        // The pack takes its place before the records are written, so this error comes after the
        // new pack is installed. The checks below describe that half-finished state, which is the
        // expected one.
        QCOMPARE(home.install(tapeLoops()), describe(InstallError::ownFolder(home.places.support)));
    }
    // The pack is in place; the old record still tells the old version.
    QCOMPARE(contents(home.pack() + QStringLiteral("/loop.wav")), QByteArray("RIFF loop"));
    QVERIFY(!QFileInfo::exists(home.pack() + QStringLiteral("/added by hand.txt")));
    QCOMPARE(contents(home.recordsFile()), recordsBefore);
    QCOMPARE(home.stagingLeftovers(), QStringList());
}

void PacksTest::savedRecordsAreCompactAndReadBack() {
    Home home;
    // The ids and versions need care in JSON: quotes, a line break and a letter outside ASCII. The
    // large build is 2^53 + 1, the first whole number a double can't hold; saved through a double
    // it would come back as 9007199254740992.
    const Installer::Records records{
        {QStringLiteral("quote\"d / ïd"), {QStringLiteral("1.0 \"beta\"\n"), 1}},
        {QStringLiteral("big"), {QStringLiteral("2026.12"), 9007199254740993}},
        {QStringLiteral("tape-loops"), {QStringLiteral("2.0"), 12}}};
    home.installer().saveRecords(records);
    const QByteArray json = contents(home.recordsFile());
    // The exact bytes are fixed: no spaces, ids sorted, version before build, and the accented
    // letter written as UTF-8 and not as an escape.
    QCOMPARE(json,
             QByteArray(R"({"big":{"version":"2026.12","build":9007199254740993},)"
                        "\"quote\\\"d / ïd\":{\"version\":\"1.0 \\\"beta\\\"\\n\",\"build\":1},"
                        R"("tape-loops":{"version":"2.0","build":12}})"));
    QJsonParseError error;
    // A second reader, Qt's own parser, confirms that the text is proper JSON and not just
    // something the installer can read back.
    QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(home.installer().records(), records);
}

// The unpacking tool refuses such names; the rule itself must not be fooled by one either.
void PacksTest::noLinkRuleReadsNamesAsBytes() {
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Pack/a"))));
    // An ordinary file whose name is the replacement character, which is what an invalid byte
    // turns into when a name is decoded as text.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Pack/a/\uFFFD")), "a file"));
    // Without a link the answer must be no, otherwise the check further down would prove nothing.
    QVERIFY(!holdsSymbolicLink(folder.filePath(QStringLiteral("Pack"))));
    // The raw byte 0xff is appended after encoding, since a QString can't carry it. Decoded as
    // text, this name would equal the file's above, and a search working on text would examine
    // that file and miss the link.
    const QByteArray link = QFile::encodeName(folder.filePath(QStringLiteral("Pack/a"))) + "/\xff";
    // The target Pack/b doesn't exist, so the search has to look at the link itself and not at
    // what it leads to.
    QCOMPARE(::symlink("../b", link.constData()), 0);
    QVERIFY(holdsSymbolicLink(folder.filePath(QStringLiteral("Pack"))));
    // The temporary folder's own removal reads names as text and would leave it behind.
    QCOMPARE(::unlink(link.constData()), 0);
}

using namespace Qt::StringLiterals;

void PacksTest::aFolderNoRecordListsGoesToTheTrash_data() {
    // Something the records don't list is taken for the user's own and must end up in the Trash;
    // only the recorded copy may be replaced outright.
    QTest::addColumn<QString>("inTheWay"); // what sits where the pack's folder goes
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<bool>("trashed");
    const QByteArray others = R"({"other":{"version":"5.1","build":3}})";
    // Empty records mean that no records file is written at all.
    QTest::addRow("a folder of the user's own") << u"folder"_s << QByteArray() << true;
    QTest::addRow("a folder of the user's own, other packs recorded")
        << u"folder"_s << others << true;
    QTest::addRow("a file of the user's own") << u"file"_s << others << true;
    QTest::addRow("a link to a folder of the user's own") << u"link"_s << others << true;
    QTest::addRow("a recorded older copy")
        << u"folder"_s << QByteArray(R"({"tape-loops":{"version":"1.0","build":4}})") << false;
}

void PacksTest::aFolderNoRecordListsGoesToTheTrash() {
    QFETCH(QString, inTheWay);
    QFETCH(QByteArray, records);
    QFETCH(bool, trashed);
    Home home;
    const QString data = home.dataFolder();
    // Stands beside the packs folder, not in it, and is the target of the link in the link row.
    const QString mine = QFileInfo(home.places.packs).path() + u"/Mine"_s;
    QVERIFY(QDir().mkpath(mine));
    QVERIFY(writeFile(mine + u"/take.wav"_s, "my take"));
    QVERIFY(QDir().mkpath(home.places.packs));
    if (inTheWay == u"folder") {
        QVERIFY(QDir().mkpath(home.pack()));
        QVERIFY(writeFile(home.pack() + u"/take.wav"_s, "my take"));
    } else if (inTheWay == u"file") {
        QVERIFY(writeFile(home.pack(), "my notes"));
    } else {
        QVERIFY(QFile::link(mine, home.pack()));
    }
    if (!records.isEmpty()) {
        QVERIFY(QDir().mkpath(home.places.support));
        QVERIFY(writeFile(home.recordsFile(), records));
    }
    ZipFixture zip;
    QVERIFY(addPackContent(zip, u"Pack"_s).write(home.zip()));

    // Calls the installer directly, because Home::install drops the result needed here: the path
    // in the Trash, or nothing when no item was moved there.
    const std::optional<QString> inTrash = home.installer().installPack(tapeLoops(), home.zip());

    QCOMPARE(contents(home.pack() + u"/loop.wav"_s), QByteArray("RIFF loop"));
    // The outer parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    QCOMPARE(home.installer().records().value(u"tape-loops"_s), (Installer::Record{u"2.0"_s, 12}));
    // What a link led to is never touched.
    QCOMPARE(entriesOf(mine), QStringList{u"take.wav"_s});
    QCOMPARE(contents(mine + u"/take.wav"_s), QByteArray("my take"));
    QCOMPARE(home.stagingLeftovers(), QStringList());
    if (!trashed) {
        QCOMPARE(inTrash, std::nullopt);
        // The data folder is made only for the Trash, so its absence shows that a recorded copy
        // didn't pass through there.
        QVERIFY(!QFileInfo::exists(data));
        return;
    }
    // The files folder of the Trash holds the item itself, and the info folder next to it a note
    // of the same name with .trashinfo added.
    QCOMPARE(inTrash, data + u"/Trash/files/"_s + packName);
    const QFileInfo there(*inTrash);
    if (inTheWay == u"folder") {
        QCOMPARE(entriesOf(*inTrash), QStringList{u"take.wav"_s});
        QCOMPARE(contents(*inTrash + u"/take.wav"_s), QByteArray("my take"));
    } else if (inTheWay == u"file") {
        QCOMPARE(contents(*inTrash), QByteArray("my notes"));
    } else {
        // The link itself was moved and still leads to the user's folder; the folder wasn't moved
        // in its place.
        QVERIFY(there.isSymLink());
        QCOMPARE(there.symLinkTarget(), mine);
    }
    // The Trash knows where it came from, so it can be put back.
    const QByteArray info = contents(data + u"/Trash/info/"_s + packName + u".trashinfo"_s);
    // The path is percent-encoded except for its slashes, so Tape Loops reads Tape%20Loops. On
    // failure the whole note is printed.
    QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(home.pack(), "/")), info.constData());
}

OSTREL_TEST_GUILESS_MAIN(PacksTest)
#include "PacksTest.moc"

void PacksTest::packIsOnDiskBeforeItTakesItsPlace_data() {
    QTest::addColumn<bool>("installedBefore");
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("removeArchive");
    QTest::addColumn<QStringList>("points");

    const QString unpacked = QStringLiteral("unpacked");
    const QString durable = QStringLiteral("durable");
    const QString between = QStringLiteral("betweenRenames");
    const QString swapped = QStringLiteral("swapped");
    const QString records = QStringLiteral("writingRecords");
    // With nothing installed before, there is no old pack to swap with, so neither swapped nor
    // betweenRenames is reached.
    QTest::newRow("first install")
        << false << true << false << QStringList{unpacked, durable, records};
    QTest::newRow("first install of a download nobody keeps")
        << false << true << true << QStringList{unpacked, durable, records};
    QTest::newRow("update, exchanged in one step")
        << true << true << true << QStringList{unpacked, durable, swapped, records};
    // Without the one-step exchange the old pack is moved away first and the new one moved in
    // after, which adds a moment between the two renames.
    QTest::newRow("update, in two renames")
        << true << false << false << QStringList{unpacked, durable, between, swapped, records};
}

// The whole unpacked pack is forced to disk before the packs folder changes at all, so a
// power cut never leaves a half-written pack where the old one was; a download nobody keeps
// is gone by then, so it is never written out to disk only to be deleted.
void PacksTest::packIsOnDiskBeforeItTakesItsPlace() {
    QFETCH(bool, installedBefore);
    QFETCH(bool, exchange);
    QFETCH(bool, removeArchive);
    QFETCH(QStringList, points);

    Home home;
    if (installedBefore) {
        QVERIFY(home.installOldVersion());
    }
    ZipFixture zip;
    QVERIFY(addPackContent(zip, QStringLiteral("Tape Loops 2")).write(home.zip()));
    const QStringList before = entriesOf(home.pack());

    Installer installer = home.installer();
    // Turning this off makes an update use two renames even where the system could exchange the
    // folders in one step.
    installer.hooks.exchange = exchange;
    // Names make a failed comparison show which points were reached, and in which order.
    const QMap<InstallPoint, QString> names{
        {InstallPoint::unpacked, QStringLiteral("unpacked")},
        {InstallPoint::durable, QStringLiteral("durable")},
        {InstallPoint::betweenRenames, QStringLiteral("betweenRenames")},
        {InstallPoint::swapped, QStringLiteral("swapped")},
        {InstallPoint::writingRecords, QStringLiteral("writingRecords")}};
    QStringList reached;
    QStringList atDurable;
    bool archiveAtDurable = false;
    // Runs while installPack is working, so it sees the disk as it is at that moment. It captures
    // the lists by reference, which holds because they outlive the call.
    installer.hooks.reached = [&](InstallPoint point) {
        reached.append(names.value(point));
        if (point == InstallPoint::durable) {
            atDurable = entriesOf(home.pack());
            archiveAtDurable = QFile::exists(home.zip());
        }
    };
    installer.installPack(tapeLoops(), home.zip(),
                          removeArchive ? Installer::Archive::removeOnceUnpacked
                                        : Installer::Archive::keep);

    // Compares the full list, so a point that is missing, repeated or out of order fails.
    QCOMPARE(reached, points);
    // At the durable point the pack's place still shows what it did before the install: the old
    // files, or nothing on a first install.
    QCOMPARE(atDurable, before);
    // An archive nobody keeps must already be gone at the durable point, not merely by the end,
    // which the next line checks.
    QCOMPARE(archiveAtDurable, !removeArchive);
    QCOMPARE(QFile::exists(home.zip()), !removeArchive);
    QCOMPARE(entriesOf(home.pack()),
             QStringList({QStringLiteral(".settings"), QStringLiteral("Empty"),
                          QStringLiteral("loop.wav"), QStringLiteral("tools")}));
}
