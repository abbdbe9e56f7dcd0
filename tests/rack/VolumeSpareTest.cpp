// The real measurement tells volumes apart, so that the room check adds up each disk's share
// on its own.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <rack/run/VolumeSpare.h>
#include <sys/stat.h>

class VolumeSpareTest : public QObject {
    Q_OBJECT

private slots:
    void pathsOnOneVolumeShareIt_data() {
        QTest::addColumn<QString>("below"); // a path below the test's folder
        QTest::addRow("the folder itself") << QString();
        QTest::addRow("a folder not made yet, measured at its nearest ancestor")
            << QStringLiteral("Music/Velkaro Audio/Packs");
    }

    void pathsOnOneVolumeShareIt() {
        QFETCH(QString, below);
        QTemporaryDir folder;
        const std::optional<VolumeSpare::Volume> top = VolumeSpare::measure(folder.path());
        const std::optional<VolumeSpare::Volume> inside =
            VolumeSpare::measure(below.isEmpty() ? folder.path() : folder.filePath(below));
        QVERIFY(top && inside);
        QCOMPARE(inside->id, top->id);
        QVERIFY(top->spare > 0);
    }

    void anotherMountIsAnotherVolume() {
        // The process table is a file system of its own wherever this runs.
        const std::optional<VolumeSpare::Volume> proc =
            VolumeSpare::measure(QStringLiteral("/proc"));
        const std::optional<VolumeSpare::Volume> home = VolumeSpare::measure(QDir::homePath());
        // Whether it is one is asked of the system, not of the code under test.
        struct stat procInfo {};
        struct stat homeInfo {};
        if (::stat("/proc", &procInfo) != 0 ||
            ::stat(QFile::encodeName(QDir::homePath()).constData(), &homeInfo) != 0 ||
            procInfo.st_dev == homeInfo.st_dev) {
            QSKIP("/proc is not a mount of its own here");
        }
        QVERIFY(proc && home);
        QCOMPARE(proc->id, QStringLiteral("/proc"));
        QVERIFY(proc->id != home->id);
        QCOMPARE(proc->name, QStringLiteral("proc"));
        // The disk holding the home folder is the Mac's own, which the notice calls "your Mac".
        QCOMPARE(home->name, QString());
    }
};

OSTREL_TEST_GUILESS_MAIN(VolumeSpareTest)
#include "VolumeSpareTest.moc"
