#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <TestFiles.h>
#include <cerrno>
#include <csignal>
#include <memory>
#include <platform/desktop/MotionPreference.h>

namespace {

// A gsettings that plays the desktop from files in its folder: `get` waits until "gate"
// exists, then prints "reading"; `monitor` prints "watched" if there is one, then waits. Each
// writes its process number first, so a test can tell whether it is still there.
constexpr char fakeGSettings[] = R"(#!/bin/sh
here=$(dirname "$0")
case "$2 $3 $1" in
"org.gnome.desktop.interface enable-animations get")
    echo $$ > "$here/get.pid"
    while [ ! -e "$here/gate" ]; do sleep 0.02; done
    cat "$here/reading"
    touch "$here/read.done"
    ;;
"org.gnome.desktop.interface enable-animations monitor")
    echo $$ > "$here/monitor.pid"
    [ -e "$here/watched" ] && cat "$here/watched"
    exec sleep 600
    ;;
*) exit 1 ;;
esac
)";

// The process number a fake wrote into `pidFile`; 0 until it has.
pid_t pidIn(const QString& pidFile) {
    return TestFiles::contents(pidFile).trimmed().toInt();
}

bool gone(pid_t pid) {
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

} // namespace

class MotionPreferenceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_desktop;
    QByteArray m_path;

    void write(const QString& name, const QByteArray& bytes) {
        QVERIFY(TestFiles::writeFile(m_desktop.filePath(name), bytes));
    }

private slots:
    void init() {
        QVERIFY(m_desktop.isValid());
        write(QStringLiteral("gsettings"), fakeGSettings);
        QFile::setPermissions(m_desktop.filePath(QStringLiteral("gsettings")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_desktop.path()) + ':' + m_path);
    }

    void cleanup() {
        qputenv("PATH", m_path);
        m_desktop.remove();
        m_desktop = QTemporaryDir();
    }

    // The window's first frame is drawn before the desktop has answered; the answer then
    // arrives as a change.
    void answersWithoutWaitingForTheReading() {
        write(QStringLiteral("reading"), "false\n");
        const MotionPreference preference;
        QSignalSpy changed(&preference, &MotionPreference::reducesMotionChanged);
        QVERIFY(!preference.reducesMotion());

        write(QStringLiteral("gate"), "");
        QTRY_VERIFY(preference.reducesMotion());
        QCOMPARE(changed.count(), 1);
    }

    // The watcher starts first, so what it says is never older than a reading that ends after
    // it.
    void aLateReadingDoesNotUndoTheWatcher() {
        write(QStringLiteral("watched"), "enable-animations: false\n");
        write(QStringLiteral("reading"), "true\n");
        const MotionPreference preference;
        QSignalSpy changed(&preference, &MotionPreference::reducesMotionChanged);
        QTRY_VERIFY(preference.reducesMotion());

        write(QStringLiteral("gate"), "");
        QTRY_VERIFY(QFile::exists(m_desktop.filePath(QStringLiteral("read.done"))));
        // Time for the reading's end to be handled, had it been taken.
        QTest::qWait(300);
        QVERIFY(preference.reducesMotion());
        QCOMPARE(changed.count(), 1);
    }

    // A burst of other keys' lines longer than the bound on an unfinished line still yields
    // the line about this key that comes with it.
    void aLongBurstOfLinesKeepsItsLastLine() {
        QByteArray burst;
        while (burst.size() < 8192) {
            burst += "cursor-size: 24\n";
        }
        write(QStringLiteral("watched"), burst + "enable-animations: false\n");
        write(QStringLiteral("reading"), "true\n");
        const MotionPreference preference;
        QTRY_VERIFY(preference.reducesMotion());
    }

    void leavesNoChildBehind() {
        auto preference = std::make_unique<MotionPreference>();
        const QString reading = m_desktop.filePath(QStringLiteral("get.pid"));
        const QString watcher = m_desktop.filePath(QStringLiteral("monitor.pid"));
        QTRY_VERIFY(pidIn(reading) > 0 && pidIn(watcher) > 0);
        preference.reset();
        QVERIFY(gone(pidIn(reading)));
        QVERIFY(gone(pidIn(watcher)));
    }
};

OSTREL_TEST_GUILESS_MAIN(MotionPreferenceTest)
#include "MotionPreferenceTest.moc"
