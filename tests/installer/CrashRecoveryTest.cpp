// An install killed at each point where a crash matters, in a child process, then recovered
// as the program does at its next start: the app or pack at its place is whole (the old or the
// new version, passing its signature check), the records parse and keep every earlier record,
// and no staging folder or download is left.
#include <BundleFixture.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <SigningApps.h>
#include <SigningFixture.h>
#include <TestEntry.h>
#include <TestFiles.h>
#include <ZipFixture.h>
#include <csignal>
#include <installer/Installer.h>
#include <installer/Recovery.h>
#include <installer/records/InstallLock.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Kind { app, pack };
enum class Outcome { old, fresh };

const AppPart synthPart{u"Synth.app"_s, u"com.velkaro.synth"_s};
const QString packFolder = u"Tape Loops"_s;
// Every row starts with these records; none of them may be lost.
const Installer::Records earlier{{u"other"_s, {u"5.1"_s, 3}}, {u"loops"_s, {u"1.0"_s, 1}}};

using SigningApps::versionOf;
using TestFiles::contents;

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Outcome)

class CrashRecoveryTest : public QObject {
    Q_OBJECT

    SigningFixture signing;
    std::unique_ptr<QTemporaryDir> root;
    Places places;

    QString path(const QString& relative) const { return root->filePath(relative); }
    QString temporary() const { return path(u"tmp"_s); }
    QString synth() const { return places.applications + u'/' + synthPart.path; }
    QString pack() const { return places.packs + u'/' + packFolder; }

    Installer installer() const {
        Installer made;
        made.places = places;
        made.codeCheck.anchor = signing.anchorPEM();
        return made;
    }

    // A download of `kind` in the temporary folder, named as the downloader names them.
    QString download(Kind kind) {
        ZipFixture zip;
        if (kind == Kind::app) {
            SigningApps::makeSigned(path(u"stage/"_s + synthPart.path),
                                    {synthPart.bundleID, u"1.2"_s, u"10"_s},
                                    signing.developerID(SigningFixture::ourTeam()));
            zip.tree(path(u"stage/"_s + synthPart.path), synthPart.path);
        } else {
            zip.folder(u"Loops"_s).file(u"Loops/README.txt"_s, "new");
        }
        const QString file = temporary() + u"/ostrel-"_s +
                             QUuid::createUuid().toString(QUuid::WithoutBraces) + u".zip"_s;
        if (!zip.write(file)) {
            qFatal("cannot write the test archive");
        }
        return file;
    }

    // What is installed before the run: an older synth, an older pack, and the records.
    void installEarlier() {
        SigningApps::makeSigned(synth(), {synthPart.bundleID, u"1.1"_s, u"5"_s},
                                signing.developerID(SigningFixture::ourTeam()));
        BundleFixture::writeFile(pack() + u"/README.txt"_s, "old");
        installer().saveRecords(earlier);
    }

    // Starts the child installing `kind` from `zip`; `extra` are further options.
    std::unique_ptr<QProcess> startChild(Kind kind, const QString& zip, const QStringList& extra) {
        const QString anchor = path(u"anchor.pem"_s);
        BundleFixture::writeFile(anchor, signing.anchorPEM());
        QStringList arguments{
            u"--applications"_s, places.applications, u"--packs"_s, places.packs,  u"--support"_s,
            places.support,      u"--zip"_s,          zip,          u"--anchor"_s, anchor};
        if (kind == Kind::app) {
            arguments << u"--kind"_s << u"app"_s << u"--id"_s << u"synth"_s << u"--name"_s
                      << u"Velkaro Synth"_s << u"--version"_s << u"1.2"_s << u"--build"_s << u"10"_s
                      << u"--part"_s << synthPart.path << u"--bundle-id"_s << synthPart.bundleID;
        } else {
            arguments << u"--kind"_s << u"pack"_s << u"--id"_s << u"loops"_s << u"--name"_s
                      << packFolder << u"--version"_s << u"2.0"_s << u"--build"_s << u"2"_s;
        }
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QStringLiteral(INSTALL_CHILD), arguments + extra);
        return child;
    }

    // The child's next line of output. The wait is only a guard against a child that hangs.
    static QString nextLine(QProcess& child) {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(60000)) {
                return u"(no line: the child ended or hung)"_s;
            }
        }
        return QString::fromUtf8(child.readLine()).trimmed();
    }

    void recover() const {
        const InstallLock lock = InstallLock::take(places.support);
        Recovery::recover(Recovery::stagingPlaces(places, std::nullopt), QDir::tempPath(), lock);
    }

    QStringList downloadsLeft() const {
        return QDir(temporary()).entryList({u"ostrel-*"_s}, QDir::Files | QDir::Hidden);
    }

private slots:
    void init() {
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        SigningApps::isolateStandIns(path(u"env"_s));
        QVERIFY(QDir().mkpath(temporary()));
        // The child inherits it: downloads and their recovery stay inside this test's folder.
        qputenv("TMPDIR", QFile::encodeName(temporary()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data"_s)));
        places = {path(u"Applications"_s), path(u"Packs"_s), path(u"Support"_s), true};
    }

    void killedInstallRecoversWhole_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("pause");
        QTest::addColumn<bool>("twoRenames");
        QTest::addColumn<Outcome>("outcome");
        for (const Kind kind : {Kind::app, Kind::pack}) {
            const char* name = kind == Kind::app ? "app" : "pack";
            QTest::addRow("%s killed while unpacking", name)
                << kind << u"unpacked"_s << false << Outcome::old;
            QTest::addRow("%s killed right after the exchange", name)
                << kind << u"swapped"_s << false << Outcome::fresh;
            QTest::addRow("%s killed between the two renames", name)
                << kind << u"betweenRenames"_s << true << Outcome::old;
            QTest::addRow("%s killed right after the two renames", name)
                << kind << u"swapped"_s << true << Outcome::fresh;
        }
        QTest::addRow("pack killed while writing records")
            << Kind::pack << u"writingRecords"_s << false << Outcome::fresh;
    }

    void killedInstallRecoversWhole() {
        QFETCH(Kind, kind);
        QFETCH(QString, pause);
        QFETCH(bool, twoRenames);
        QFETCH(Outcome, outcome);
        installEarlier();
        const QString zip = download(kind);
        QStringList extra{u"--pause"_s, pause};
        if (twoRenames) {
            extra << u"--two-renames"_s;
        }
        const std::unique_ptr<QProcess> child = startChild(kind, zip, extra);
        QCOMPARE(nextLine(*child), u"paused "_s + pause);
        ::kill(pid_t(child->processId()), SIGKILL);
        QVERIFY(child->waitForFinished());

        recover();

        if (kind == Kind::app) {
            QCOMPARE(versionOf(synth()), outcome == Outcome::old ? u"1.1 (5)"_s : u"1.2 (10)"_s);
            QVERIFY(installer().codeCheck.passes(synth()));
        } else {
            QCOMPARE(contents(pack() + u"/README.txt"_s),
                     outcome == Outcome::old ? QByteArray("old") : QByteArray("new"));
            QCOMPARE(QDir(pack()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{u"README.txt"_s});
        }
        // Killed before the records changed: every earlier record is there, unchanged.
        QCOMPARE(installer().records(), earlier);
        QCOMPARE(QDir(places.support).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"install.lock"_s, u"installed.json"_s}));
        QCOMPARE(SigningApps::stagingLeftIn(root->path()), QStringList());
        QCOMPARE(downloadsLeft(), QStringList());
    }

    // The control for the rows above: the same child, not killed, installs the new version.
    void unkilledInstallFinishes_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("twoRenames");
        QTest::addRow("app by exchange") << Kind::app << false;
        QTest::addRow("app by two renames") << Kind::app << true;
        QTest::addRow("pack by exchange") << Kind::pack << false;
        QTest::addRow("pack by two renames") << Kind::pack << true;
    }

    void unkilledInstallFinishes() {
        QFETCH(Kind, kind);
        QFETCH(bool, twoRenames);
        installEarlier();
        const std::unique_ptr<QProcess> child = startChild(
            kind, download(kind), twoRenames ? QStringList{u"--two-renames"_s} : QStringList{});
        QCOMPARE(nextLine(*child), u"installed"_s);
        QVERIFY(child->waitForFinished());
        Installer::Records expected = earlier;
        if (kind == Kind::app) {
            QCOMPARE(versionOf(synth()), u"1.2 (10)"_s);
            QVERIFY(installer().codeCheck.passes(synth()));
        } else {
            QCOMPARE(contents(pack() + u"/README.txt"_s), QByteArray("new"));
            expected.insert(u"loops"_s, {u"2.0"_s, 2});
        }
        QCOMPARE(installer().records(), expected);
        QCOMPARE(SigningApps::stagingLeftIn(root->path()), QStringList());
    }

    // A leftover that a live run holds is not touched; once its run has ended, it is.
    void recoveryLeavesWhatALiveRunHolds() {
        installEarlier();
        const QString zip = download(Kind::pack);
        const std::unique_ptr<QProcess> child =
            startChild(Kind::pack, zip, {u"--pause"_s, u"unpacked"_s});
        QCOMPARE(nextLine(*child), u"paused unpacked"_s);
        const QStringList staging = SigningApps::stagingLeftIn(root->path());
        QCOMPARE(staging.size(), 1);
        // The child holds the install lock, so recovery is not even attempted: that is what
        // the program does at its start. The staging folder's own lock guards it regardless.
        QVERIFY(!InstallLock::tryTake(places.support));
        {
            const InstallLock lock = InstallLock::take(path(u"elsewhere"_s));
            Recovery::recover({places.packs}, temporary(), lock);
        }
        QCOMPARE(SigningApps::stagingLeftIn(root->path()), staging);
        child->write("\n");
        QCOMPARE(nextLine(*child), u"installed"_s);
        QVERIFY(child->waitForFinished());
        QCOMPARE(SigningApps::stagingLeftIn(root->path()), QStringList());
    }

    // Two programs installing different packs at once: the second waits for the first's lock,
    // so each reads the records only after the other has written them, and both are kept.
    void twoInstallsAtOnceKeepBothRecords() {
        installEarlier();
        // The first has read the records and is about to put its new ones in place.
        const std::unique_ptr<QProcess> one =
            startChild(Kind::pack, download(Kind::pack), {u"--pause"_s, u"writingRecords"_s});
        QCOMPARE(nextLine(*one), u"paused writingRecords"_s);
        const QString second = temporary() + u"/ostrel-second.zip"_s;
        QVERIFY(ZipFixture().folder(u"Keys"_s).file(u"Keys/README.txt"_s, "keys").write(second));
        auto two = std::make_unique<QProcess>();
        two->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        two->start(QStringLiteral(INSTALL_CHILD),
                   {u"--applications"_s, places.applications, u"--packs"_s, places.packs,
                    u"--support"_s, places.support, u"--zip"_s, second, u"--kind"_s, u"pack"_s,
                    u"--id"_s, u"keys"_s, u"--name"_s, u"Glass Keys"_s, u"--version"_s, u"3.0"_s,
                    u"--build"_s, u"7"_s});
        QCOMPARE(nextLine(*two), u"waiting"_s);
        one->write("\n");
        QCOMPARE(nextLine(*one), u"installed"_s);
        QCOMPARE(nextLine(*two), u"installed"_s);
        QVERIFY(one->waitForFinished());
        QVERIFY(two->waitForFinished());

        Installer::Records expected = earlier;
        expected.insert(u"loops"_s, {u"2.0"_s, 2});
        expected.insert(u"keys"_s, {u"3.0"_s, 7});
        QCOMPARE(installer().records(), expected);
    }
};

OSTREL_TEST_GUILESS_MAIN(CrashRecoveryTest)
#include "CrashRecoveryTest.moc"
