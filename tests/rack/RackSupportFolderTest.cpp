// What someone may plant in the program's support folder: pipes, huge or damaged files and
// links in place of the records, the catalog state and the install lock. None may hold the
// window, lower the rollback protection, or change the file a link leads to; each that stops a
// run says so in a sentence of its own.
#include "RackHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <installer/InstallError.h>
#include <rack/refresh/CatalogFreshness.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using TestFiles::contents;

using Stamp = std::optional<std::int64_t>;

// The clock the rack is given, and the highest "published" kept before each row.
constexpr std::int64_t now = 1'800'000'000;
constexpr std::int64_t kept = 1'700'000'000;
constexpr std::int64_t year = 365LL * 24 * 60 * 60;

const QString someoneElses = u"{\"published\": 1}"_s;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray stateOf(std::int64_t published) {
    return QJsonDocument(QJsonObject{{u"published"_s, qint64(published)}})
        .toJson(QJsonDocument::Compact);
}

bool makePipe(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Entries of `folder` whose names start with `prefix`, each with its type.
QStringList entriesStarting(const QString& folder, const QString& prefix) {
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                      QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.startsWith(prefix)) {
            struct stat info {};
            ::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &info);
            found << (S_ISFIFO(info.st_mode)  ? u"pipe"_s
                      : S_ISLNK(info.st_mode) ? u"link"_s
                      : S_ISDIR(info.st_mode) ? u"folder"_s
                                              : u"file"_s);
        }
    }
    return found;
}

} // namespace

class RackSupportFolderTest : public QObject {
    Q_OBJECT

private slots:
    void plantedFilesNeitherHoldNorLower_data() {
        QTest::addColumn<QString>("planted");
        // The "published" of the catalog served next.
        QTest::addColumn<std::int64_t>("published");
        // The offline text; empty: the catalog is used.
        QTest::addColumn<QString>("refusal");
        // The highest "published" kept afterwards.
        QTest::addColumn<Stamp>("highest");

        const QString older = CatalogFreshness::refusalText(CatalogFreshness::Verdict::rolledBack);
        QTest::addRow("catalog-published.json is a pipe")
            << u"statePipe"_s << kept << QString() << Stamp(kept);
        QTest::addRow("catalog-published.json is 1.5 GB of holes")
            << u"stateHuge"_s << kept << QString() << Stamp(kept);
        QTest::addRow("installed.json is a pipe")
            << u"recordsPipe"_s << kept << QString() << Stamp(kept);
        QTest::addRow("installed.json is 1.5 GB of holes")
            << u"recordsHuge"_s << kept << QString() << Stamp(kept);
        QTest::addRow("catalog-published.json damaged, then an older catalog")
            << u"stateDamaged"_s << kept - 1 << older << Stamp(kept);
        QTest::addRow("catalog-published.json a link to someone else's file, then a newer one")
            << u"stateLink"_s << kept + 1 << QString() << Stamp(kept + 1);
        QTest::addRow("catalog-published.json a link, then an older catalog")
            << u"stateLink"_s << kept - 1 << older << Stamp(kept);
        // Whoever can damage both files can as well delete both: the signature alone decides.
        QTest::addRow("both state files damaged")
            << u"bothDamaged"_s << kept - 1 << QString() << Stamp(kept - 1);
        QTest::addRow("a stamp a year ahead kept by an earlier version, then a normal one")
            << u"keptFarAhead"_s << now - 60 << QString() << Stamp(now - 60);
    }

    void plantedFilesNeitherHoldNorLower() {
        QFETCH(QString, planted);
        QFETCH(std::int64_t, published);
        QFETCH(QString, refusal);
        QFETCH(Stamp, highest);

        RackHarness harness;
        const QString support = harness.places().support;
        const QString state = CatalogFreshness::statePath(support);
        const QString lastGood = CatalogFreshness::lastGoodPath(support);
        const QString records = QDir(support).filePath(u"installed.json"_s);
        const QString elsewhere = harness.temp.filePath(u"elsewhere.json"_s);
        QVERIFY(writeFile(elsewhere, someoneElses.toUtf8()));
        harness.installedPack(u"kept"_s, u"1.0"_s, 1);
        QVERIFY(CatalogFreshness::remember(support, kept));

        bool recordsReadable = true;
        if (planted == u"statePipe") {
            QVERIFY(QFile::remove(state) && QFile::remove(lastGood));
            QVERIFY(makePipe(state));
        } else if (planted == u"stateHuge") {
            QVERIFY(QFile::remove(lastGood));
            QCOMPARE(::truncate(QFile::encodeName(state).constData(), 1536LL * 1024 * 1024), 0);
        } else if (planted == u"recordsPipe") {
            QVERIFY(QFile::remove(records));
            QVERIFY(makePipe(records));
            recordsReadable = false;
        } else if (planted == u"recordsHuge") {
            QCOMPARE(::truncate(QFile::encodeName(records).constData(), 1536LL * 1024 * 1024), 0);
            recordsReadable = false;
        } else if (planted == u"stateDamaged") {
            QVERIFY(writeFile(state, "{\"published\": 17"));
        } else if (planted == u"stateLink") {
            QVERIFY(QFile::remove(state));
            QVERIFY(QFile::link(elsewhere, state));
        } else if (planted == u"bothDamaged") {
            QVERIFY(writeFile(state, "garbage"));
            QVERIFY(writeFile(lastGood, "{\"published\": 1.5}"));
        } else if (planted == u"keptFarAhead") {
            QVERIFY(writeFile(state, stateOf(now + year)));
            QVERIFY(writeFile(lastGood, stateOf(now + year)));
        }
        QJsonObject document = catalogOf({harness.pack(u"kept"_s)});
        document.insert(u"published"_s, qint64(published));
        harness.serveCatalog(document);
        RackOptions options = harness.options();
        options.now = [] { return now; };
        Rack rack(options);

        // A read that waited on a pipe would hold the main thread: this would never return.
        QVERIFY(refreshed(rack));

        QCOMPARE(phaseOf(rack),
                 refusal.isEmpty() ? Rack::Phase::ready() : Rack::Phase::offline(refusal));
        if (refusal.isEmpty()) {
            QCOMPARE(rack.items().size(), 1);
            QCOMPARE(rack.items().first().status.kind() == ItemStatus::Case::UpToDate,
                     recordsReadable);
        }
        QCOMPARE(CatalogFreshness::highestAccepted(support, now), highest);
        QCOMPARE(contents(elsewhere), someoneElses.toUtf8());
        // A state file that could not be read was moved aside as it was, not followed or read.
        const QStringList aside = entriesStarting(support, u"catalog-published.json.unreadable-"_s);
        if (planted == u"statePipe") {
            QCOMPARE(aside, QStringList{u"pipe"_s});
        } else if (planted == u"stateLink") {
            QCOMPARE(aside, QStringList{u"link"_s});
        } else if (planted.startsWith(u"state"_s) || planted == u"bothDamaged") {
            QCOMPARE(aside, QStringList{u"file"_s});
        } else {
            QCOMPARE(aside, QStringList());
        }
        // The records are only read here; a pipe or a huge file stays where it is.
        QCOMPARE(entriesStarting(support, u"installed.json"_s).size(), 1);
    }

    void aForeignInstallLockHasItsOwnSentence_data() {
        QTest::addColumn<QString>("planted");
        QTest::addRow("install.lock is a link to someone else's file") << u"link"_s;
        QTest::addRow("install.lock is a folder") << u"folder"_s;
        QTest::addRow("install.lock is a pipe") << u"pipe"_s;
    }

    void aForeignInstallLockHasItsOwnSentence() {
        QFETCH(QString, planted);
        RackHarness harness;
        harness.serveCatalog(catalogOf({harness.pack(u"bass"_s)}));
        const QString support = harness.places().support;
        const QString lock = QDir(support).filePath(u"install.lock"_s);
        const QString elsewhere = harness.temp.filePath(u"elsewhere.json"_s);
        QVERIFY(writeFile(elsewhere, someoneElses.toUtf8()));
        QVERIFY(QDir().mkpath(support));
        if (planted == u"link") {
            QVERIFY(QFile::link(elsewhere, lock));
        } else if (planted == u"folder") {
            QVERIFY(QDir().mkpath(lock));
        } else {
            QVERIFY(makePipe(lock));
        }
        Rack rack(harness.options());
        QVERIFY(refreshed(rack));

        bool began = false;
        connect(&rack, &Rack::phaseChanged, this,
                [&] { began = began || rack.phaseKind() == Rack::Working; });
        // Refused at the lock, the run may end before start() returns.
        rack.start();
        QVERIFY(began);
        QTRY_VERIFY(rack.phaseKind() == Rack::Ready);

        QCOMPARE(noticeOf(rack), (Rack::Notice{u"NOT FINISHED"_s,
                                               InstallError::inTheWay(lock).errorDescription()}));
        QVERIFY(!noticeOf(rack)->text.contains(u"administrator"_s));
        QCOMPARE(harness.server.hits(u"/files/bass.zip"_s), 0);
        QVERIFY(!packInstalled(harness, u"bass"_s));
        QCOMPARE(contents(elsewhere), someoneElses.toUtf8());
        QCOMPARE(entriesStarting(support, u"install.lock"_s),
                 QStringList{planted == u"link" ? u"link"_s : planted});
    }
};

OSTREL_TEST_GUILESS_MAIN(RackSupportFolderTest)
#include "RackSupportFolderTest.moc"
