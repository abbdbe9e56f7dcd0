/*
 * Runs the ditto command-line tool as a separate process and checks what it leaves on disk, both
 * when unpacking ZIP archives with -x -k and when copying a file or bundle to another path. A
 * typical test fills a temporary folder, runs the tool through runDitto(), then compares the exit
 * code, paths, contents, modes, links or extended attributes. The tests expect exit code 1 for a
 * refused or damaged archive. Helpers build AppleDouble sidecars, bulk data and damaged entries;
 * the last tests use bulk data to keep several workers busy at once.
 */
#include <Archivers.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <TestFiles.h>
#include <TreeSnapshot.h>
#include <ZipFixture.h>
#include <optional>
#include <platform/process/SystemTools.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Returns the tool's exit code, or -1 if it could not be started or crashed, so a crash cannot
// pass for the orderly refusal that tests expect as 1. The wait has no time limit. The tool's
// error output goes to that of the test, where it helps to explain a failure.
int runDitto(const QStringList& arguments) {
    QProcess ditto;
    ditto.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ditto.start(SystemTools::program(SystemTools::ditto()), arguments);
    if (!ditto.waitForFinished(-1) || ditto.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return ditto.exitCode();
}

using TestFiles::contents;
using TestFiles::writeFile;

// lstat() makes a link report its own mode and not that of its target. The mask 07777 keeps the
// setuid, setgid and sticky bits, so a test notices when they survive. A path that cannot be
// examined gives -1, which equals no real mode.
int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

// readlink() adds no terminating zero, so the string is built from the returned length. A path
// that is missing or is not a link gives a null string. The target comes back as stored, not
// resolved.
QString linkTarget(const QString& path) {
    char buffer[1024];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QString() : QString::fromUtf8(buffer, int(length));
}

// Decomposed (as macOS hands names to archivers) and composed forms of the same names.
const QString decomposedFolder = QString::fromUtf8("Pla\u0301tano U\u0308ber");
// The accent is a code point of its own here, so this name takes 10 bytes in UTF-8 and the
// composed one 9. A file system that compares bytes holds them as two files.
const QString decomposedFile = QString::fromUtf8("Cafe\u0301.txt");
const QString composedFile = QString::fromUtf8("Caf\u00e9.txt");

// An AppleDouble file as macOS archivers write one: no Finder information, and one extended
// attribute in the "ATTR" block; `attributeOffset` is where it says the value lies.
QByteArray appleDouble(const QByteArray& name, const QByteArray& value,
                       std::optional<quint32> attributeOffset = {}) {
    const auto be32 = [](QByteArray& out, quint32 v) {
        for (int shift : {24, 16, 8, 0}) {
            out.append(char((v >> shift) & 0xff));
        }
    };
    const auto be16 = [](QByteArray& out, quint16 v) {
        out.append(char(v >> 8)).append(char(v & 0xff));
    };
    // An attribute entry has 11 fixed bytes (offset 4, length 4, flags 2, name length 1), then the
    // name and its zero, rounded up to a multiple of 4. An 18-character name needs 30 bytes and
    // gets 32.
    const int entrySize = (11 + int(name.size()) + 1 + 3) & ~3;
    // The parts written before the entry add up to 120: 26 bytes of header, 24 for two
    // descriptors, 34 zeros, 4 for ATTR, 28 for seven fields and 4 for flags and count. With an
    // entry of 32 bytes and a one-byte value, the value starts at 152 and the file ends at 153. A
    // change to any of these parts must change this number too.
    const quint32 dataStart = 120 + quint32(entrySize);
    const quint32 total = dataStart + quint32(value.size());
    QByteArray out;
    be32(out, 0x00051607);
    be32(out, 0x00020000);
    out.append("Mac OS X        ");
    be16(out, 2);
    // Two descriptors of id, offset and length. The first reaches from byte 50 to the end of the
    // file and so encloses the attributes; the second starts at the end and has length 0.
    for (quint32 field : {9u, 50u, total - 50, 2u, total, 0u}) {
        be32(out, field);
    }
    out.append(QByteArray(34, '\0')).append("ATTR");
    for (quint32 field : {0u, total, dataStart, quint32(value.size()), 0u, 0u, 0u}) {
        be32(out, field);
    }
    be16(out, 0);
    be16(out, 1);
    // Only the recorded offset can be overridden. The value is still written at dataStart, so a
    // caller can build a file that is whole except for where it says the value lies.
    be32(out, attributeOffset.value_or(dataStart));
    be32(out, quint32(value.size()));
    be16(out, 0);
    // The stored length counts the terminating zero, so an 18-character name records 19. It is a
    // single byte, which limits the name to 254 characters.
    out.append(char(name.size() + 1)).append(name).append('\0');
    out.append(QByteArray(int(dataStart) - int(out.size()), '\0')).append(value);
    return out;
}

// Text-like data that deflates, so that each file costs a worker real inflating.
QByteArray filler(int seed, int size) {
    // The same seed and size always give the same bytes; seed 1 begins with "7919 12645 ". Whole
    // numbers are appended until there is enough, then the last one is cut, so the result has
    // exactly the size asked for.
    QByteArray data;
    for (qint64 i = 0; data.size() < size; ++i) {
        data += QByteArray::number((qint64(seed) * 7919 + i * 104729) % 100003) + ' ';
    }
    return data.left(size);
}

// Adds `count` files of `size` bytes named "Fill/<tag>-<n>" under a few folders.
void addFillers(ZipFixture& zip, const QString& tag, int count, int size) {
    // The index picks one of eight folders and also seeds the content, so a-9 lies in Fill/1 with
    // other data than a-1. Calls on one archive need different tags, or names would repeat and
    // fewer files than entries would land.
    for (int i = 0; i < count; ++i) {
        zip.file(QStringLiteral("Fill/%1/%2-%3").arg(i % 8).arg(tag).arg(i), filler(i, size));
    }
}

// Flips a byte in the middle of the compressed data of the entry `name`, found through its
// record in the archive's central directory.
bool damageEntry(const QString& archive, const QByteArray& name) {
    QByteArray bytes = contents(archive);
    const auto le16 = [&](qsizetype i) {
        return qsizetype(uchar(bytes[i])) | qsizetype(uchar(bytes[i + 1])) << 8;
    };
    const QByteArray signature("PK\x01\x02", 4);
    qsizetype central = bytes.indexOf(signature);
    // A central record has 46 fixed bytes before the name and keeps the name's length at 28.
    // Searching until the name matches passes over other entries and over a signature that occurs
    // by chance in compressed data.
    while (central >= 0 && bytes.mid(central + 46, le16(central + 28)) != name) {
        central = bytes.indexOf(signature, central + 1);
    }
    if (central < 0) {
        return false;
    }
    // Both the compressed size and the position of the local header are 32-bit fields, joined from
    // two halves. The start of the data is worked out from the lengths in the local header,
    // because its extra field may differ in length from the central one.
    const qsizetype compressed = le16(central + 20) | le16(central + 22) << 16;
    const qsizetype local = le16(central + 42) | le16(central + 44) << 16;
    const qsizetype data = local + 30 + le16(local + 26) + le16(local + 28);
    // With too little data nothing is written and the caller's QVERIFY ends the test, so it never
    // goes on with an undamaged archive.
    if (compressed < 64) {
        return false;
    }
    // XOR with a value other than zero changes the byte whatever it was. The length stays the
    // same, so all offsets in the archive still hold.
    bytes[data + compressed / 2] = char(bytes[data + compressed / 2] ^ 0x5a);
    return writeFile(archive, bytes);
}

int countFilesIn(const QString& folder) {
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// Linux keeps the attributes that ordinary programs may set under "user.", so callers pass the
// name without it. A missing attribute, an empty value and one longer than 256 bytes all come back
// empty. A link is not followed, so it never answers with its target's attribute.
QByteArray attributeOf(const QString& path, const char* name) {
    char value[256];
    const ssize_t size =
        ::lgetxattr(QFile::encodeName(path).constData(),
                    (QByteArrayLiteral("user.") + name).constData(), value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, int(size));
}

} // namespace

Q_DECLARE_METATYPE(Archivers::Shape)

class DittoTest : public QObject {
    Q_OBJECT

private slots:
    void unpacksFilesFoldersModesAndInsideLinks();
    void emptyArchiveUnpacksToNothing();
    void refusesEntriesThatReachOutside_data();
    void refusesEntriesThatReachOutside();
    void refusesDamagedArchives_data();
    void refusesDamagedArchives();
    void refusesNamesThatAreNotUtf8_data();
    void refusesNamesThatAreNotUtf8();
    void keepsNamesByteForByte_data();
    void keepsNamesByteForByte();
    void foldsAppleDoublesFromArchiversIntoAttributes_data();
    void foldsAppleDoublesFromArchiversIntoAttributes();
    void appleDoublesThatFitNothingAreDropped_data();
    void appleDoublesThatFitNothingAreDropped();
    void appleDoublesFindTheirEntryAsNamesResolve_data();
    void appleDoublesFindTheirEntryAsNamesResolve();
    void unpackingDropsWriteRightsOfOthers();
    void copyingDropsWriteRightsOfOthers();
    void copiesBundleWithModesLinksTimesAndAttributes();
    void copiesFileIntoExistingFolder();
    void keepsArchiveOrderWhateverTheWorkers_data();
    void keepsArchiveOrderWhateverTheWorkers();
    void damagedEntryStopsEveryWorker_data();
    void damagedEntryStopsEveryWorker();
    void foldersNoEntryNamesFollowTheUmask();
};

void DittoTest::unpacksFilesFoldersModesAndInsideLinks() {
    QTemporaryDir root;
    const QString dest = root.filePath(QStringLiteral("dest"));
    QVERIFY(QDir().mkdir(dest));
    // Set by hand because the mode that mkdir() leaves depends on the umask, and the last check
    // needs a known start.
    QVERIFY(::chmod(QFile::encodeName(dest).constData(), 0700) == 0);
    // Reading Kit passes through two links, Kit to Versions/Current/Kit and Current to A. The link
    // Info climbs with ".." but ends inside the destination, so it must be accepted.
    ZipFixture zip;
    zip.folder(QStringLiteral("./"))
        .folder(QStringLiteral("App.app/Contents/MacOS"))
        .file(QStringLiteral("App.app/Contents/MacOS/App"), "#!/bin/sh\n", 0755)
        .file(QStringLiteral("App.app/Contents/Info.plist"), "<plist/>", 0644)
        .folder(QStringLiteral("App.app/Contents/Empty"), 0750)
        .folder(QStringLiteral("App.app/Contents/Frameworks/Kit.framework/Versions/A"))
        .file(QStringLiteral("App.app/Contents/Frameworks/Kit.framework/Versions/A/Kit"), "k")
        .symlink(QStringLiteral("App.app/Contents/Frameworks/Kit.framework/Versions/Current"),
                 QStringLiteral("A"))
        .symlink(QStringLiteral("App.app/Contents/Frameworks/Kit.framework/Kit"),
                 QStringLiteral("Versions/Current/Kit"))
        .symlink(QStringLiteral("App.app/Contents/MacOS/Info"), QStringLiteral("../Info.plist"))
        .file(QStringLiteral("Ünïcode name.txt"), "u");
    const QString archive = root.filePath(QStringLiteral("app.zip"));
    QVERIFY(zip.write(archive));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 0);

    QDir app(dest + QStringLiteral("/App.app/Contents"));
    QCOMPARE(contents(app.filePath(QStringLiteral("MacOS/App"))), QByteArray("#!/bin/sh\n"));
    QCOMPARE(modeOf(app.filePath(QStringLiteral("MacOS/App"))), 0755);
    QCOMPARE(modeOf(app.filePath(QStringLiteral("Info.plist"))), 0644);
    QVERIFY(QFileInfo(app.filePath(QStringLiteral("Empty"))).isDir());
    QCOMPARE(modeOf(app.filePath(QStringLiteral("Empty"))), 0750);
    QCOMPARE(linkTarget(app.filePath(QStringLiteral("Frameworks/Kit.framework/Kit"))),
             QStringLiteral("Versions/Current/Kit"));
    QCOMPARE(contents(app.filePath(QStringLiteral("Frameworks/Kit.framework/Kit"))),
             QByteArray("k"));
    QCOMPARE(contents(app.filePath(QStringLiteral("MacOS/Info"))), QByteArray("<plist/>"));
    QCOMPARE(contents(dest + QStringLiteral("/Ünïcode name.txt")), QByteArray("u"));
    // The archive's own "./" entry must not open up the private folder it is unpacked into.
    QCOMPARE(modeOf(dest), 0700);
}

void DittoTest::emptyArchiveUnpacksToNothing() {
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("empty.zip"));
    QVERIFY(ZipFixture().write(archive));
    const QString dest = root.filePath(QStringLiteral("dest"));
    // The destination does not exist yet: an archive without entries must still produce the
    // folder.
    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 0);
    QVERIFY(QFileInfo(dest).isDir());
    QCOMPARE(TreeSnapshot::paths(dest), QStringList());
}

void DittoTest::refusesEntriesThatReachOutside_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("thenFile");
    // "@" in a name or target stands for the absolute path of the folder beside the destination.
    QTest::addRow("climbing name") << "file"
                                   << "../outside/x"
                                   << ""
                                   << "";
    // The first ".." returns from a to the destination and the second leaves it, ending at
    // outside/x. Looking only at the start of the name would not show this.
    QTest::addRow("climbing after a folder") << "file"
                                             << "a/../../outside/x"
                                             << ""
                                             << "";
    QTest::addRow("absolute name") << "file"
                                   << "@/x"
                                   << ""
                                   << "";
    QTest::addRow("link to an absolute path, then a write through it") << "link"
                                                                       << "l"
                                                                       << "@"
                                                                       << "l/x";
    QTest::addRow("link climbing out, then a write through it") << "link"
                                                                << "a/l"
                                                                << "../../outside"
                                                                << "a/l/x";
    QTest::addRow("link climbing out behind a name") << "link"
                                                     << "l"
                                                     << "a/../../outside"
                                                     << "";
    // The link a/here points to ".", so it is a itself. Cancelled as text, here/../.. leaves a/..,
    // which is the destination; followed on disk, two steps up from a end in the folder above it.
    // Comparing text alone would miss the escape.
    QTest::addRow("link climbing out through another link") << "link"
                                                            << "a/l"
                                                            << "here/../.."
                                                            << "";
    // The file would land in a/x, inside the destination, and is refused all the same: no entry
    // may be written through a link. The last check of the test looks for a/x.
    QTest::addRow("write through a link that stays inside") << "link"
                                                            << "l"
                                                            << "a"
                                                            << "l/x";
    QTest::addRow("empty link") << "link"
                                << "l"
                                << ""
                                << "";
}

void DittoTest::refusesEntriesThatReachOutside() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(QString, thenFile);
    QTemporaryDir root;
    const QString outside = root.filePath(QStringLiteral("outside"));
    const QString dest = root.filePath(QStringLiteral("dest"));
    QVERIFY(QDir().mkdir(outside));
    name.replace(QLatin1Char('@'), outside);
    target.replace(QLatin1Char('@'), outside);

    ZipFixture zip;
    zip.folder(QStringLiteral("a")).symlink(QStringLiteral("a/here"), QStringLiteral("."));
    if (kind == QLatin1String("file")) {
        zip.file(name, "escaped");
    } else {
        zip.symlink(name, target);
    }
    if (!thenFile.isEmpty()) {
        zip.file(thenFile, "escaped");
    }
    const QString archive = root.filePath(QStringLiteral("evil.zip"));
    QVERIFY(zip.write(archive));
    QVERIFY2(zip.names().contains(name), "the archive must hold the name exactly as given");

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 1);
    QCOMPARE(TreeSnapshot::paths(outside), QStringList());
    // Comparing the whole temporary folder also catches a file that climbed out to somewhere other
    // than outside. The destination folder itself remains after a refusal.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList(
                 {QStringLiteral("dest"), QStringLiteral("evil.zip"), QStringLiteral("outside")}));
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral("/a/x")));
}

void DittoTest::refusesDamagedArchives_data() {
    QTest::addColumn<QString>("damage");
    QTest::addRow("cut in half") << "truncate";
    QTest::addRow("end cut short") << "cut end";
    QTest::addRow("garbage bytes") << "garbage";
    QTest::addRow("a flipped byte inside compressed data") << "flip";
    QTest::addRow("empty file") << "empty";
}

void DittoTest::refusesDamagedArchives() {
    QFETCH(QString, damage);
    QTemporaryDir root;
    QByteArray payload;
    for (int i = 0; i < 20000; ++i) {
        // The payload must be large enough for its compressed form to reach well past byte 200,
        // where the flip case changes one bit.
        payload += QByteArray::number(i * 7919 % 10007) + ' ';
    }
    ZipFixture zip;
    zip.folder(QStringLiteral("Pack")).file(QStringLiteral("Pack/data"), payload);
    const QString archive = root.filePath(QStringLiteral("pack.zip"));
    QVERIFY(zip.write(archive));
    QByteArray bytes = contents(archive);
    if (damage == QLatin1String("truncate")) {
        bytes.truncate(bytes.size() / 2);
    } else if (damage == QLatin1String("cut end")) {
        // Every entry is whole; only the archive's closing directory is damaged.
        bytes.chop(30);
    } else if (damage == QLatin1String("garbage")) {
        bytes = QByteArray(4096, '\x5a');
    } else if (damage == QLatin1String("flip")) {
        // Inside the deflated data, well past the local header.
        bytes[200] = char(bytes[200] ^ 0x10);
    } else {
        bytes.clear();
    }
    QVERIFY(writeFile(archive, bytes));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive,
                       root.filePath(QStringLiteral("dest"))}),
             1);
}

void DittoTest::refusesNamesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("isLink");
    QTest::addRow("a file named with a stray byte") << QByteArray("App/\xff.txt") << false;
    QTest::addRow("a link named with a stray byte") << QByteArray("App/\xfflink") << true;
    QTest::addRow("a folder name in Latin-1") << QByteArray("Caf\xe9/x.txt") << false;
    // C0 AF spells a slash in two bytes where UTF-8 allows only one, so a lax decoder would find a
    // path separator that a search for the byte 2F misses. The literal is split because the b
    // would otherwise be read as part of the hex escape.
    QTest::addRow("an overlong slash") << QByteArray("App/a\xc0\xaf"
                                                     "b")
                                       << false;
    // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 must not contain. The
    // next row would decode to U+110000, one past the last code point.
    QTest::addRow("an encoded surrogate") << QByteArray("App/\xed\xa0\x80") << false;
    QTest::addRow("a code point beyond U+10FFFF") << QByteArray("App/\xf4\x90\x80\x80") << false;
}

void DittoTest::refusesNamesThatAreNotUtf8() {
    QFETCH(QByteArray, name);
    QFETCH(bool, isLink);
    QTemporaryDir root;
    ZipFixture zip;
    // Valid entries go first, so the paths left on disk show how far unpacking came. The raw calls
    // below take bytes, since a QString cannot carry a stray byte through unchanged.
    zip.folder(QStringLiteral("App")).file(QStringLiteral("App/a.txt"), "a");
    if (isLink) {
        zip.rawSymlink(name, QStringLiteral("a.txt"));
    } else {
        zip.rawFile(name, "unnamed");
    }
    const QString archive = root.filePath(QStringLiteral("names.zip"));
    QVERIFY(zip.write(archive));
    const QString dest = root.filePath(QStringLiteral("dest"));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 1);
    // What came before the refused entry may stay; the entry itself was never written.
    QCOMPARE(TreeSnapshot::paths(dest),
             QStringList({QStringLiteral("App"), QStringLiteral("App/a.txt")}));
}

void DittoTest::keepsNamesByteForByte_data() {
    QTest::addColumn<Archivers::Shape>("shape");
    using Archivers::Shape;
    // Every row packs the same tree and differs only in how the archive records it, so one set of
    // expectations serves them all.
    QTest::addRow("Info-ZIP") << Shape::infoZip;
    QTest::addRow("bsdtar") << Shape::bsdtar;
    QTest::addRow("Python with the UTF-8 flag") << Shape::pythonUtf8;
    QTest::addRow("Unicode path field") << Shape::pythonUnicodePathField;
    QTest::addRow("data descriptors") << Shape::pythonDataDescriptors;
    QTest::addRow("zip64 headers") << Shape::pythonZip64;
}

// A decomposed name beside its composed twin: any normalisation on the way either renames
// one or makes them collide.
void DittoTest::keepsNamesByteForByte() {
    QFETCH(Archivers::Shape, shape);
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("source"));
    const QString folder = source + u'/' + decomposedFolder;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + u'/' + decomposedFile, "decomposed"));
    QVERIFY(writeFile(folder + u'/' + composedFile, "composed"));
    // The target is decomposed too. An archive stores it as the content of the link's entry and
    // not as a name, so it takes another way through the tool and needs its own check.
    QVERIFY(QFile::link(decomposedFile, folder + QStringLiteral("/link")));
    const QString archive = root.filePath(QStringLiteral("names.zip"));
    QVERIFY(Archivers::zip(shape, source, archive));
    const QString dest = root.filePath(QStringLiteral("dest"));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 0);
    QCOMPARE(TreeSnapshot::paths(dest), TreeSnapshot::paths(source));
    // Equal path lists would not reveal that the twins had been swapped; their different contents
    // do.
    QCOMPARE(contents(dest + u'/' + decomposedFolder + u'/' + decomposedFile), "decomposed");
    QCOMPARE(contents(dest + u'/' + decomposedFolder + u'/' + composedFile), "composed");
    QCOMPARE(linkTarget(dest + u'/' + decomposedFolder + QStringLiteral("/link")), decomposedFile);
}

void DittoTest::foldsAppleDoublesFromArchiversIntoAttributes_data() {
    QTest::addColumn<Archivers::Shape>("shape");
    QTest::addRow("._ files beside the real ones") << Archivers::Shape::pythonAppleDoubleBeside;
    QTest::addRow("a __MACOSX folder") << Archivers::Shape::pythonMacosxFolder;
}

void DittoTest::foldsAppleDoublesFromArchiversIntoAttributes() {
    QFETCH(Archivers::Shape, shape);
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("source"));
    const QString folder = source + u'/' + decomposedFolder;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + u'/' + decomposedFile, "decomposed"));
    QVERIFY(writeFile(folder + QStringLiteral("/locked.txt"), "read only"));
    // On Linux a user attribute can be set only by someone who may write the file, so for an
    // ordinary user it has to be in place before the file becomes 0444. The test wants both the
    // attribute and the final mode.
    QVERIFY(::chmod(QFile::encodeName(folder + QStringLiteral("/locked.txt")).constData(), 0444) ==
            0);
    const QString archive = root.filePath(QStringLiteral("doubles.zip"));
    QVERIFY(Archivers::zip(shape, source, archive));
    const QString dest = root.filePath(QStringLiteral("dest"));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 0);
    // The source holds no sidecars, so equal lists also mean that no "._" file or __MACOSX folder
    // was left behind.
    QCOMPARE(TreeSnapshot::paths(dest), TreeSnapshot::paths(source));
    for (const QString& entry : TreeSnapshot::paths(dest)) {
        QCOMPARE(attributeOf(dest + u'/' + entry, Archivers::appleDoubleAttribute),
                 QByteArray(Archivers::appleDoubleValue));
        QCOMPARE(attributeOf(dest + u'/' + entry, "com.apple.FinderInfo").left(8), "TEXTVLKR");
    }
    QCOMPARE(modeOf(dest + u'/' + decomposedFolder + QStringLiteral("/locked.txt")), 0444);
}

void DittoTest::appleDoublesThatFitNothingAreDropped_data() {
    QTest::addColumn<QString>("sidecar");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = appleDouble("com.velkaro.origin", "x");
    QTest::addRow("owner missing") << QStringLiteral("App/._gone.txt") << good;
    // Following the link would put the attribute on a.txt, which the last check of the test would
    // notice. Linux allows no user attribute on the link itself.
    QTest::addRow("owner is a link") << QStringLiteral("App/._link") << good;
    QTest::addRow("not AppleDouble") << QStringLiteral("App/._a.txt") << QByteArray("junk");
    // The recorded offset is 1 GiB in a file of 153 bytes, so there is no value to read.
    QTest::addRow("value outside the file")
        << QStringLiteral("App/._a.txt") << appleDouble("com.velkaro.origin", "x", 1u << 30);
    // Linux allows at most 64 KiB for one attribute value; this one has 2 MiB.
    QTest::addRow("larger than any attribute")
        << QStringLiteral("App/._a.txt")
        << appleDouble("com.velkaro.origin", QByteArray(2 * 1024 * 1024, 'x'));
    QTest::addRow("AppleDouble of a __MACOSX entry")
        << QStringLiteral("__MACOSX/App/.___MACOSX") << good;
    QTest::addRow("other file in __MACOSX") << QStringLiteral("__MACOSX/App/notes") << good;
}

void DittoTest::appleDoublesThatFitNothingAreDropped() {
    QFETCH(QString, sidecar);
    QFETCH(QByteArray, bytes);
    QTemporaryDir root;
    ZipFixture zip;
    zip.folder(QStringLiteral("App"))
        .file(QStringLiteral("App/a.txt"), "a")
        .symlink(QStringLiteral("App/link"), QStringLiteral("a.txt"))
        .file(sidecar, bytes);
    const QString archive = root.filePath(QStringLiteral("doubles.zip"));
    QVERIFY(zip.write(archive));
    const QString dest = root.filePath(QStringLiteral("dest"));

    // A sidecar that cannot be applied is left out without turning the whole run into a failure.
    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 0);
    QCOMPARE(TreeSnapshot::paths(dest),
             QStringList(
                 {QStringLiteral("App"), QStringLiteral("App/a.txt"), QStringLiteral("App/link")}));
    QCOMPARE(attributeOf(dest + QStringLiteral("/App/a.txt"), "com.velkaro.origin"), QByteArray());
}

// A "." component names nothing, here as everywhere else in an entry's name: the sidecar
// belongs to the entry its name resolves to.
void DittoTest::appleDoublesFindTheirEntryAsNamesResolve_data() {
    QTest::addColumn<QString>("sidecar");
    QTest::addRow("beside its entry, through a \".\" folder") << QStringLiteral("App/./._a.txt");
    // Without the leading "." the first component is __MACOSX; taking away that folder and the
    // "._" prefix leaves App/a.txt as the owner.
    QTest::addRow("under a __MACOSX folder named from \".\"")
        << QStringLiteral("./__MACOSX/App/._a.txt");
}

void DittoTest::appleDoublesFindTheirEntryAsNamesResolve() {
    QFETCH(QString, sidecar);
    QTemporaryDir root;
    ZipFixture zip;
    zip.folder(QStringLiteral("App"))
        .file(QStringLiteral("App/a.txt"), "a")
        .file(sidecar, appleDouble("com.velkaro.origin", "x"));
    const QString archive = root.filePath(QStringLiteral("doubles.zip"));
    QVERIFY(zip.write(archive));
    const QString dest = root.filePath(QStringLiteral("dest"));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 0);
    QCOMPARE(TreeSnapshot::paths(dest),
             QStringList({QStringLiteral("App"), QStringLiteral("App/a.txt")}));
    QCOMPARE(attributeOf(dest + QStringLiteral("/App/a.txt"), "com.velkaro.origin"),
             QByteArray("x"));
}

void DittoTest::unpackingDropsWriteRightsOfOthers() {
    QTemporaryDir root;
    ZipFixture zip;
    zip.folder(QStringLiteral("App"), 0777)
        .folder(QStringLiteral("App/Shared"), 0775)
        .file(QStringLiteral("App/run"), "#!/bin/sh\n", 0777)
        .file(QStringLiteral("App/notes"), "n", 0666)
        .file(QStringLiteral("App/setuid"), "#!/bin/sh\n", 06775);
    const QString archive = root.filePath(QStringLiteral("modes.zip"));
    QVERIFY(zip.write(archive));
    const QString dest = root.filePath(QStringLiteral("dest"));
    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 0);

    // Group and others lose the right to write and keep the rest: 0777 and 0775 become 0755, 0666
    // becomes 0644. The setuid and setgid bits go as well, so 06775 also ends at 0755.
    QCOMPARE(modeOf(dest + QStringLiteral("/App")), 0755);
    QCOMPARE(modeOf(dest + QStringLiteral("/App/Shared")), 0755);
    QCOMPARE(modeOf(dest + QStringLiteral("/App/run")), 0755);
    QCOMPARE(modeOf(dest + QStringLiteral("/App/notes")), 0644);
    QCOMPARE(modeOf(dest + QStringLiteral("/App/setuid")), 0755);
}

void DittoTest::copyingDropsWriteRightsOfOthers() {
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("Tool.app"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Contents")));
    QVERIFY(writeFile(source + QStringLiteral("/Contents/run"), "#!/bin/sh\n"));
    QVERIFY(writeFile(source + QStringLiteral("/Contents/notes"), "n"));
    // The first element fixes the type of the list, so the others can be plain braces. The modes
    // are set with chmod() because the umask may have removed the very bits under test when the
    // files were made.
    for (const auto& [path, mode] : {std::pair{source, 0777},
                                     {source + QStringLiteral("/Contents"), 0775},
                                     {source + QStringLiteral("/Contents/run"), 0777},
                                     {source + QStringLiteral("/Contents/notes"), 0664}}) {
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    }
    const QString copy = root.filePath(QStringLiteral("staging/Tool.app"));
    QCOMPARE(runDitto({source, copy}), 0);

    QCOMPARE(modeOf(copy), 0755);
    QCOMPARE(modeOf(copy + QStringLiteral("/Contents")), 0755);
    QCOMPARE(modeOf(copy + QStringLiteral("/Contents/run")), 0755);
    QCOMPARE(modeOf(copy + QStringLiteral("/Contents/notes")), 0644);
}

void DittoTest::copiesBundleWithModesLinksTimesAndAttributes() {
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("Tool.app"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Contents/MacOS")));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Contents/Empty")));
    const QString binary = source + QStringLiteral("/Contents/MacOS/Tool");
    QVERIFY(writeFile(binary, "#!/bin/sh\n"));
    // An uncommon mode without write rights for others must arrive unchanged, and is unlikely to
    // match by default.
    QVERIFY(::chmod(QFile::encodeName(binary).constData(), 0751) == 0);
    QVERIFY(::symlink("MacOS/Tool",
                      QFile::encodeName(source + QStringLiteral("/Contents/Link")).constData()) ==
            0);
    QVERIFY(::setxattr(QFile::encodeName(binary).constData(), "user.mark", "yes", 3, 0) == 0);
    // The time is set after the content is in place, since a later write would move it to the
    // present. Nothing is written through this handle.
    QFile file(binary);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1000000000);
    QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
    file.close();

    const QString copy = root.filePath(QStringLiteral("staging/Tool.app"));
    QCOMPARE(runDitto({source, copy}), 0);

    QCOMPARE(TreeSnapshot::paths(copy), TreeSnapshot::paths(source));
    const QString copied = copy + QStringLiteral("/Contents/MacOS/Tool");
    QCOMPARE(contents(copied), QByteArray("#!/bin/sh\n"));
    QCOMPARE(modeOf(copied), 0751);
    QCOMPARE(QFileInfo(copied).lastModified(), past);
    QCOMPARE(linkTarget(copy + QStringLiteral("/Contents/Link")), QStringLiteral("MacOS/Tool"));
    // The attribute holds three bytes without a terminating zero; the zeroed buffer supplies the
    // end that QByteArray(mark) needs.
    char mark[8] = {};
    QCOMPARE(::getxattr(QFile::encodeName(copied).constData(), "user.mark", mark, sizeof mark),
             ssize_t(3));
    QCOMPARE(QByteArray(mark), QByteArray("yes"));
}

void DittoTest::copiesFileIntoExistingFolder() {
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("note.txt"));
    QVERIFY(writeFile(source, "note"));
    QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("into"))));
    // A destination that is an existing folder receives the file under its own name. One that does
    // not exist becomes the file's new name, as in the second run.
    QCOMPARE(runDitto({source, root.filePath(QStringLiteral("into"))}), 0);
    QCOMPARE(contents(root.filePath(QStringLiteral("into/note.txt"))), QByteArray("note"));
    QCOMPARE(runDitto({source, root.filePath(QStringLiteral("renamed.txt"))}), 0);
    QCOMPARE(contents(root.filePath(QStringLiteral("renamed.txt"))), QByteArray("note"));
}

QTEST_GUILESS_MAIN(DittoTest)
#include "DittoTest.moc"

// Files are written by several workers at once; the result must still be that of writing the
// entries one after another, whatever order the workers reach them in.
void DittoTest::keepsArchiveOrderWhateverTheWorkers_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("status");
    QTest::addRow("a link, then a file written through it") << "link first" << 1;
    // Link/data makes Link a real folder, so the later link of that name conflicts with it. The
    // refusal must not depend on whether a worker has already written the file.
    QTest::addRow("a file, then a link it would have been written through") << "file first" << 1;
    QTest::addRow("one name many times: the last one lands") << "same name" << 0;
    QTest::addRow("a file replaced by a later link of its name") << "link replaces file" << 0;
    QTest::addRow("a link replaced by a later file of its name") << "file replaces link" << 0;
}

void DittoTest::keepsArchiveOrderWhateverTheWorkers() {
    QFETCH(QString, order);
    QFETCH(int, status);
    QTemporaryDir root;
    ZipFixture zip;
    // The fillers around the entries that matter give the workers other files to write, so those
    // entries have a chance of being reached out of order.
    addFillers(zip, QStringLiteral("a"), 60, 40000);
    // The links below lead to this file or to its folder, so a write that went through one of them
    // would replace "original".
    zip.file(QStringLiteral("Res/data"), "original");
    addFillers(zip, QStringLiteral("b"), 60, 40000);
    if (order == QLatin1String("link first")) {
        zip.symlink(QStringLiteral("Link"), QStringLiteral("Res"));
        addFillers(zip, QStringLiteral("c"), 60, 40000);
        zip.file(QStringLiteral("Link/data"), "written through the link");
    } else if (order == QLatin1String("file first")) {
        zip.file(QStringLiteral("Link/data"), "written through the link");
        addFillers(zip, QStringLiteral("c"), 60, 40000);
        zip.symlink(QStringLiteral("Link"), QStringLiteral("Res"));
    } else if (order == QLatin1String("same name")) {
        // Each version starts with its number, and its large body gives a slow worker the chance
        // to finish an old version after a newer one. Version 39 must be the one that remains.
        for (int i = 0; i < 40; ++i) {
            zip.file(QStringLiteral("Res/same"),
                     "version " + QByteArray::number(i) + " " + filler(i, 30000));
            addFillers(zip, QStringLiteral("c%1").arg(i), 3, 40000);
        }
    } else if (order == QLatin1String("link replaces file")) {
        zip.file(QStringLiteral("Res/x"), filler(1, 40000));
        addFillers(zip, QStringLiteral("c"), 60, 40000);
        // If the earlier file were written late, after this link exists, its content could go
        // through the link into Res/data.
        zip.symlink(QStringLiteral("Res/x"), QStringLiteral("data"));
    } else {
        zip.symlink(QStringLiteral("Res/x"), QStringLiteral("data"));
        addFillers(zip, QStringLiteral("c"), 60, 40000);
        // The link has to be gone before this file is written, because opening Res/x as it stands
        // would write into Res/data.
        zip.file(QStringLiteral("Res/x"), "a file at last");
    }
    addFillers(zip, QStringLiteral("d"), 60, 40000);
    const QString archive = root.filePath(QStringLiteral("order.zip"));
    QVERIFY(zip.write(archive));
    const QString dest = root.filePath(QStringLiteral("dest"));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), status);
    // No link ever redirects another entry's write.
    QCOMPARE(contents(dest + QStringLiteral("/Res/data")), QByteArray("original"));
    if (order == QLatin1String("same name")) {
        QVERIFY(contents(dest + QStringLiteral("/Res/same")).startsWith("version 39 "));
    } else if (order == QLatin1String("link replaces file")) {
        QCOMPARE(linkTarget(dest + QStringLiteral("/Res/x")), QStringLiteral("data"));
        QCOMPARE(contents(dest + QStringLiteral("/Res/x")), QByteArray("original"));
    } else if (order == QLatin1String("file replaces link")) {
        QVERIFY(!QFileInfo(dest + QStringLiteral("/Res/x")).isSymLink());
        QCOMPARE(contents(dest + QStringLiteral("/Res/x")), QByteArray("a file at last"));
    }
    if (status == 0) {
        // No filler name repeats, so names and files match one to one: 240 of them, or 300 in the
        // "same name" case, where 40 times 3 fillers take the place of 60. After a refusal the
        // number depends on timing and is not checked.
        QCOMPARE(countFilesIn(dest + QStringLiteral("/Fill")),
                 int(zip.names().filter(QStringLiteral("Fill/")).size()));
    }
}

// A damaged entry makes one worker fail while the others are writing: the tool must still end
// with the failure (not succeed, crash or hang), and the others must stop soon after.
void DittoTest::damagedEntryStopsEveryWorker_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addRow("damaged entry early, much work after it") << 2 << 3000;
    QTest::addRow("damaged entry last, others mid-write") << 400 << 0;
}

void DittoTest::damagedEntryStopsEveryWorker() {
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir root;
    ZipFixture zip;
    addFillers(zip, QStringLiteral("a"), before, 40000);
    // Enough data that its compressed form passes the minimum of 64 bytes in damageEntry(), under
    // a name that no filler uses.
    zip.file(QStringLiteral("Damaged/data"), filler(99, 200000));
    addFillers(zip, QStringLiteral("b"), after, 4000);
    const QString archive = root.filePath(QStringLiteral("damaged.zip"));
    QVERIFY(zip.write(archive));
    QVERIFY(damageEntry(archive, "Damaged/data"));
    const QString dest = root.filePath(QStringLiteral("dest"));

    QCOMPARE(runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest}), 1);
    // The first row packs 3003 files: 2 before, the damaged one and 3000 after. How many the
    // workers finish depends on timing, so only a smaller number is asked for. In the second row
    // nothing follows the damaged entry, so there is no later work to leave undone.
    if (after > 0) {
        QVERIFY2(countFilesIn(dest) < before + 1 + after,
                 "the workers went on unpacking after the failure");
    }
}

// Folders that no entry names are made on the way to the files inside them, with the user's
// umask, however many workers write files at once.
void DittoTest::foldersNoEntryNamesFollowTheUmask() {
    QTemporaryDir root;
    ZipFixture zip;
    // The two remainders give 60 folders of 5 files each, so several workers may need the same
    // missing folder at once. No folder entry is added, which leaves the folder modes to the
    // umask.
    for (int i = 0; i < 300; ++i) {
        zip.file(QStringLiteral("Pack/g%1/s%2/f%3").arg(i % 20).arg(i % 3).arg(i),
                 filler(i, 20000));
    }
    const QString archive = root.filePath(QStringLiteral("bare.zip"));
    QVERIFY(zip.write(archive));
    const QString dest = root.filePath(QStringLiteral("dest"));

    // The tool inherits the umask of this process. It is put back straight after the run and
    // before any check, because a failing QCOMPARE returns from the method and would leave 077 in
    // force for whatever runs next.
    const mode_t previous = ::umask(077);
    const int status = runDitto({QStringLiteral("-x"), QStringLiteral("-k"), archive, dest});
    ::umask(previous);
    QCOMPARE(status, 0);
    QCOMPARE(countFilesIn(dest), 300);
    QDirIterator it(dest, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        // A new folder's 0777 less the umask 077 leaves 0700.
        QCOMPARE(modeOf(folder), 0700);
    }
    // A file's mode comes from its entry and not from the umask, which would have cut 0644 down to
    // 0600.
    QCOMPARE(modeOf(dest + QStringLiteral("/Pack/g0/s0/f0")), 0644);
}
