/*
 * Checks how an app bundle's version, identifier and plug-ins are read from its information lists,
 * XML and binary, and that damaged or unsuitable lists read as absent. Most tests write a bundle
 * into a temporary folder, which init() renews before each test function and data row, and read it
 * back through AppBundle; the damage test also hands bytes straight to InfoList. Tables pair each
 * input with the result it must give.
 */
#include "BundleFixture.h"
#include "HostileLists.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <installer/proofs/AppBundle.h>
#include <installer/proofs/InfoList.h>

using namespace Qt::StringLiterals;
using BundleFixture::Encoding;

// addColumn and QFETCH store values in Qt's meta-type system, so the types used as columns are
// declared to it. The macro specialises a Qt template and therefore has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(BundleFixture::Encoding)
Q_DECLARE_METATYPE(HostileLists::Kind)

namespace {

// An information list whose keys hold values that are not text.
const QByteArray nonTextValues =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>CFBundleIdentifier</key><integer>7</integer>"
                      "<key>CFBundleShortVersionString</key><array><string>1.0</string></array>"
                      "<key>CFBundleVersion</key><integer>45</integer>"
                      "</dict></plist>\n");

// Unlike the list above, the short version is text here and only the build is an integer, so a
// version must still be read, with its build counted as 0.
const QByteArray buildNotText =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>CFBundleShortVersionString</key><string>2.0</string>"
                      "<key>CFBundleVersion</key><integer>45</integer>"
                      "</dict></plist>\n");

// Well formed, but with an array at the top: the key's name and a value are just neighbouring
// strings. A search through the text would find them, while a lookup in a dictionary must not.
const QByteArray arrayAtTop = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
    "<string>CFBundleShortVersionString</string><string>1.0</string></array></plist>\n");

} // namespace

class BundleReadersTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void versionAndBuild_data();
    void versionAndBuild();
    void unreadableLists_data();
    void unreadableLists();
    void identifier_data();
    void identifier();
    void pluginsAreTheAppexEntries();
    void pluginIdentifiers();
    void damagedListsReadAsAbsent();
    void hostileListsReadAsAbsent_data();
    void hostileListsReadAsAbsent();
    void nestingOfRealListsReads_data();
    void nestingOfRealListsReads();

private:
    // Renewed by init(), so a row never sees the bundle of the row before it, although nearly all
    // of them use the name Nebula.app.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void BundleReadersTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // When a check fails in init(), QTest doesn't run the test function, so no test works in an
    // invalid folder.
    QVERIFY(m_dir->isValid());
}

// The number is what the build must count as: its whole text read as a signed 64-bit decimal with
// at most one sign, or else 0. So "45.1" gives 0 and not 45, and an absent build gives 0 too.
void BundleReadersTest::versionAndBuild_data() {
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<std::optional<QString>>("build");
    QTest::addColumn<qint64>("number");

    // The lambda captures the encoding and its name, so every case is added twice, for instance as
    // "xml, +7" and "binary, +7".
    for (const Encoding encoding : {Encoding::xml, Encoding::binary}) {
        const char* name = encoding == Encoding::xml ? "xml" : "binary";
        const auto row = [&](const char* what, std::optional<QString> build, qint64 number) {
            QTest::addRow("%s, %s", name, what) << encoding << build << number;
        };
        row("45", u"45"_s, 45);
        row("45.1", u"45.1"_s, 0);
        row("45a", u"45a"_s, 0);
        row("empty", u""_s, 0);
        row("no build", std::nullopt, 0);
        row("+7", u"+7"_s, 7);
        row("-3", u"-3"_s, -3);
        row("sign only", u"-"_s, 0);
        row("two signs", u"+-3"_s, 0);
        row("leading space", u" 45"_s, 0);
        row("inner space", u"4 5"_s, 0);
        // These are the Arabic-Indic digits four and five. Unicode counts them as digits, but the
        // build must not read as 45.
        row("non-ASCII digits", u"\u0664\u0665"_s, 0);
        row("largest", u"9223372036854775807"_s, std::numeric_limits<qint64>::max());
        row("smallest", u"-9223372036854775808"_s, std::numeric_limits<qint64>::min());
        // This is 2 to the 63rd, one more than a qint64 holds. It must fall back to 0, neither
        // wrapping round to the smallest value nor stopping at the largest.
        row("just out of range", u"9223372036854775808"_s, 0);
        row("far out of range", u"123456789012345678901234567890"_s, 0);
    }
}

void BundleReadersTest::versionAndBuild() {
    QFETCH(Encoding, encoding);
    QFETCH(std::optional<QString>, build);
    QFETCH(qint64, number);

    const QString app = BundleFixture::makeApp(m_dir->filePath(u"Nebula.app"_s),
                                               {.info = {.identifier = u"com.velkaro.nebula"_s,
                                                         .version = u"3.1.4"_s,
                                                         .build = build,
                                                         .encoding = encoding}});
    const std::optional<Version> version = AppBundle::version(app);
    QVERIFY(version);
    // The fields are compared one by one as well, so the test doesn't rest on Version's own
    // equality alone.
    QCOMPARE(version->text, u"3.1.4"_s);
    QCOMPARE(version->build, number);
    QCOMPARE(*version, Version(u"3.1.4"_s, number));
}

void BundleReadersTest::unreadableLists_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("hasVersion");

    const auto bytes = [](BundleFixture::Info info) { return BundleFixture::infoListBytes(info); };
    // The identifier and build are both present, so the missing short version alone must leave the
    // bundle without a version; the build doesn't stand in for it.
    QTest::addRow("no short version, xml")
        << bytes({.identifier = u"a"_s, .build = u"1"_s}) << false;
    QTest::addRow("no short version, binary")
        << bytes({.identifier = u"a"_s, .build = u"1"_s, .encoding = Encoding::binary}) << false;
    QTest::addRow("values that are not text") << nonTextValues << false;
    QTest::addRow("array at the top") << arrayAtTop << false;
    QTest::addRow("empty file") << QByteArray() << false;
    QTest::addRow("plain text") << QByteArrayLiteral("CFBundleShortVersionString=1.0") << false;
    QTest::addRow("build that is not text counts as 0") << buildNotText << true;
}

void BundleReadersTest::unreadableLists() {
    QFETCH(QByteArray, list);
    QFETCH(bool, hasVersion);

    const QString app = m_dir->filePath(u"Nebula.app"_s);
    BundleFixture::writeInfoList(app, list);
    const std::optional<Version> version = AppBundle::version(app);
    QCOMPARE(version.has_value(), hasVersion);
    // Only the buildNotText row gets here, which is why the expected version is fixed at 2.0 with
    // build 0.
    if (version) {
        QCOMPARE(*version, Version(u"2.0"_s, 0));
        QCOMPARE(version->text, u"2.0"_s);
    }
    // A bundle that doesn't exist must give the same answer as one whose list can't be used.
    QCOMPARE(AppBundle::version(m_dir->filePath(u"Missing.app"_s)), std::nullopt);
}

void BundleReadersTest::identifier_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<std::optional<QString>>("identifier");

    // The values are wrapped in std::optional because a row's data must have exactly the column's
    // type; a bare QString or std::nullopt wouldn't match it.
    QTest::addRow("xml") << BundleFixture::infoListBytes({.identifier = u"com.velkaro.a"_s})
                         << std::optional(u"com.velkaro.a"_s);
    QTest::addRow("binary") << BundleFixture::infoListBytes(
                                   {.identifier = u"com.velkaro.b"_s, .encoding = Encoding::binary})
                            << std::optional(u"com.velkaro.b"_s);
    QTest::addRow("non-ASCII, binary")
        << BundleFixture::infoListBytes(
               {.identifier = u"com.velkaro.\u00e9t\u00e9"_s, .encoding = Encoding::binary})
        << std::optional(u"com.velkaro.\u00e9t\u00e9"_s);
    QTest::addRow("without version keys")
        << BundleFixture::infoListBytes({.identifier = u"x"_s}) << std::optional(u"x"_s);
    QTest::addRow("absent") << BundleFixture::infoListBytes({.version = u"1.0"_s})
                            << std::optional<QString>();
    // The identifier in this list is the integer 7, which must not be turned into the text "7".
    QTest::addRow("not text") << nonTextValues << std::optional<QString>();
    QTest::addRow("unreadable") << QByteArrayLiteral("<plist><dict><key>")
                                << std::optional<QString>();
}

void BundleReadersTest::identifier() {
    QFETCH(QByteArray, list);
    QFETCH(std::optional<QString>, identifier);
    const QString app = m_dir->filePath(u"Nebula.app"_s);
    BundleFixture::writeInfoList(app, list);
    QCOMPARE(AppBundle::bundleID(app), identifier);
}

void BundleReadersTest::pluginsAreTheAppexEntries() {
    const QString app =
        BundleFixture::makeApp(m_dir->filePath(u"Nebula.app"_s), {.info = {.version = u"1.0"_s}});
    QCOMPARE(AppBundle::plugins(app), QStringList());

    const QDir plugIns(app + u"/Contents/PlugIns"_s);
    // The name must end in ".appex" exactly. A hidden folder counts, but other capitals, a further
    // suffix or the bare word "appex" don't.
    for (const QString& folder : {u"Nebula.appex"_s, u".Hidden.appex"_s, u"Upper.APPEX"_s,
                                  u"Old.appex.bak"_s, u"appex"_s, u"Docs"_s}) {
        QVERIFY(plugIns.mkpath(folder));
    }
    // A loose file with the right ending is expected in the result as well: the listing goes by
    // name and leaves it open whether the entry is a folder.
    BundleFixture::writeFile(plugIns.filePath(u"Loose.appex"_s), "not a folder");
    BundleFixture::writeFile(plugIns.filePath(u"notes.txt"_s), "text");

    QStringList found = AppBundle::plugins(app);
    // The order is the file system's; the same listing taken here must agree.
    const QStringList listed = plugIns.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList expectedInOrder;
    for (const QString& name : listed) {
        if (name == u"Nebula.appex" || name == u".Hidden.appex" || name == u"Loose.appex") {
            expectedInOrder.append(plugIns.filePath(name));
        }
    }
    QCOMPARE(found, expectedInOrder);
    // Without a fixed count, the comparison above would also pass if both listings came back
    // empty.
    QCOMPARE(found.size(), 3);
}

void BundleReadersTest::pluginIdentifiers() {
    // Five plug-ins exist in the end, but only Xml and Binary have an identifier: Nameless lacks
    // the key, Broken has a cut-off list and Empty has no list.
    const QString app = BundleFixture::makeApp(
        m_dir->filePath(u"Nebula.app"_s),
        {.info = {.version = u"1.0"_s},
         .plugins = {{.name = u"Xml"_s, .info = {.identifier = u"com.velkaro.xml"_s}},
                     {.name = u"Binary"_s,
                      .info = {.identifier = u"com.velkaro.bin"_s, .encoding = Encoding::binary}},
                     {.name = u"Nameless"_s, .info = {.version = u"1.0"_s}}}});
    BundleFixture::writeInfoList(app + u"/Contents/PlugIns/Broken.appex"_s, "<plist><di");
    QVERIFY(QDir().mkpath(app + u"/Contents/PlugIns/Empty.appex"_s));

    // The order of plugins() is the file system's, so the expected list is built by walking it.
    // The identifiers must keep that order, and a plug-in without one is left out, not given an
    // empty entry.
    QStringList expected;
    for (const QString& plugin : AppBundle::plugins(app)) {
        if (plugin.endsWith(u"/Xml.appex"_s)) {
            expected.append(u"com.velkaro.xml"_s);
        } else if (plugin.endsWith(u"/Binary.appex"_s)) {
            expected.append(u"com.velkaro.bin"_s);
        }
    }
    QCOMPARE(AppBundle::plugins(app).size(), 5);
    QCOMPARE(AppBundle::pluginIDs(app), expected);
    QCOMPARE(AppBundle::pluginIDs(m_dir->filePath(u"Missing.app"_s)), QStringList());
}

void BundleReadersTest::damagedListsReadAsAbsent() {
    const BundleFixture::Info info{
        .identifier = u"com.velkaro.nebula"_s, .version = u"1.2.3"_s, .build = u"77"_s};
    const QByteArray xml = BundleFixture::infoListBytes(info);
    BundleFixture::Info binaryInfo = info;
    binaryInfo.encoding = Encoding::binary;
    const QByteArray binary = BundleFixture::infoListBytes(binaryInfo);
    // Both lists must read while whole, or the refusals below would say nothing about the damage.
    QVERIFY(InfoList::fromBytes(xml));
    QVERIFY(InfoList::fromBytes(binary));

    // The fixed seed gives the same noise and flips on each run, so a failure can be repeated.
    QRandomGenerator random(20261216);
    // A prefix that cuts into the dictionary has lost part of it and must not read. (The XML
    // reader forgives a missing closing plist tag once the dictionary is whole.)
    const qsizetype xmlDictionaryEnd = xml.indexOf("</dict>");
    QVERIFY(xmlDictionaryEnd > 0);
    // The closing dict tag has 7 characters, so adding 6 stops just before its last one. The
    // length also stays below the size, so the longest XML prefix tried lacks two characters of
    // that tag, and the longest binary one lacks a single byte.
    for (const QByteArray& whole : {xml.left(xmlDictionaryEnd + 6), binary}) {
        for (qsizetype length = 0; length < whole.size(); ++length) {
            QVERIFY2(!InfoList::fromBytes(whole.left(length)),
                     qPrintable(u"a prefix of %1 bytes was read"_s.arg(length)));
        }
    }
    for (int round = 0; round < 200; ++round) {
        // The upper bound is exclusive, so the noise is 1 to 399 bytes long, never empty.
        QByteArray noise(random.bounded(1, 400), Qt::Uninitialized);
        for (char& byte : noise) {
            byte = char(random.bounded(256));
        }
        // Half the noise wears a real header so the parsers go past their first check.
        if (round % 2 == 1) {
            // Of the 200 rounds, the 100 even ones get no header. The odd ones alternate: 50 start
            // with the binary format's mark and 50 with the first 60 bytes of the XML list.
            noise.prepend(round % 4 == 1 ? QByteArray("bplist00") : xml.left(60));
        }
        QVERIFY(!InfoList::fromBytes(noise));
    }
    // Flipped bytes may still make a valid list; they only must not bring the reader down.
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = round % 2 ? binary : xml;
        // One to three bytes are overwritten. A flip may hit the same place twice or write the
        // value already there, so a list can even come through unchanged, and no round may expect
        // a refusal.
        for (int flips = random.bounded(1, 4); flips > 0; --flips) {
            damaged[random.bounded(damaged.size())] = char(random.bounded(256));
        }
        // A list that was accepted is also asked for a key, so that using it is tried and not only
        // parsing it. The text it gives may be anything and isn't compared.
        if (const std::optional<InfoList> read = InfoList::fromBytes(damaged)) {
            read->text(u"CFBundleIdentifier"_s);
        }
    }
    // And the same through a bundle on disk.
    const QString app = m_dir->filePath(u"Nebula.app"_s);
    // A binary property list is read starting from the trailer at its end, which the first half
    // doesn't have.
    BundleFixture::writeInfoList(app, binary.left(binary.size() / 2));
    QCOMPARE(AppBundle::version(app), std::nullopt);
    QCOMPARE(AppBundle::bundleID(app), std::nullopt);
}

void BundleReadersTest::hostileListsReadAsAbsent_data() {
    QTest::addColumn<HostileLists::Kind>("kind");
    for (const HostileLists::Row& row : HostileLists::rows()) {
        QTest::addRow("%s", row.name) << row.kind;
    }
}

// Each of these once crashed the reader, held it forever or read gigabytes; now each reads as
// no list at all, at once.
void BundleReadersTest::hostileListsReadAsAbsent() {
    QFETCH(HostileLists::Kind, kind);
    const QString app = m_dir->filePath(u"Nebula.app"_s);
    HostileLists::plant(app, kind, u"com.velkaro.nebula"_s);
    QCOMPARE(AppBundle::bundleID(app), std::nullopt);
    QCOMPARE(AppBundle::version(app), std::nullopt);
    HostileLists::plant(app + u"/Contents/PlugIns/Fx.appex"_s, kind, u"com.velkaro.fx"_s);
    // The plug-in still counts, since its folder has the right name, but its list adds no
    // identifier.
    QCOMPARE(AppBundle::plugins(app).size(), 1);
    QCOMPARE(AppBundle::pluginIDs(app), QStringList());
}

void BundleReadersTest::nestingOfRealListsReads_data() {
    QTest::addColumn<QByteArray>("list");
    // Deeper than any real list, still far within what the reader takes.
    QTest::addRow("XML, 20 arrays deep") << HostileLists::deepXml(u"com.velkaro.deep"_s, 20);
    QTest::addRow("binary, 20 arrays deep") << HostileLists::deepBinary(u"com.velkaro.deep"_s, 20);
    // If each level refers to the same child twice, a reader that follows every reference anew
    // reaches the bottom 2 to the 12th, or 4096, times, however few objects are stored. That
    // amount must still be accepted.
    QTest::addRow("binary, 12 levels sharing their child twice")
        << HostileLists::deepBinary(u"com.velkaro.deep"_s, 12, 2);
}

void BundleReadersTest::nestingOfRealListsReads() {
    QFETCH(QByteArray, list);
    const QString app = m_dir->filePath(u"Nebula.app"_s);
    BundleFixture::writeInfoList(app, list);
    // Finding the identifier shows that the deep value didn't make the whole list count as
    // unreadable, so a depth limit in the reader has to stay above these rows.
    QCOMPARE(AppBundle::bundleID(app), u"com.velkaro.deep"_s);
}

// The include below must stay after the class: moc's code for a Q_OBJECT class defined in a source
// file needs the full definition.
OSTREL_TEST_GUILESS_MAIN(BundleReadersTest)
#include "BundleReadersTest.moc"
