/*
 * Exercises how application bundles are recognised, listed while running, opened and reopened,
 * using real processes and throwaway bundles. Each launched bundle holds either a copy of a system
 * program or a script that creates a marker file. The marker is the proof of a launch, since the
 * opened program is not a child the test can wait for. Tests that expect a launch therefore poll
 * for the marker after the opening call has returned.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <ostrel/BuildSettings.h>
#include <platform/desktop/Desktop.h>
#include <platform/desktop/RunningApplications.h>
#include <platform/process/RunningBundle.h>

namespace {

// Lays out "<folder>/<name>.app" with an information list naming `executable` and returns
// the bundle's path.
QString makeBundle(const QString& folder, const QString& name, const QString& executable) {
    const QString bundle = QDir(folder).filePath(name + QStringLiteral(".app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
    plist.open(QIODevice::WriteOnly);
    // The two-argument arg() fills both places in one pass: makeBundle(folder, "Opened",
    // "launcher") gives the executable "launcher" and the identifier "com.example.Opened".
    plist.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<plist version=\"1.0\"><dict>"
                               "<key>CFBundleExecutable</key><string>%1</string>"
                               "<key>CFBundleIdentifier</key><string>com.example.%2</string>"
                               "</dict></plist>\n")
                    .arg(executable, name)
                    .toUtf8());
    return bundle;
}

// An executable script that writes its arguments into `mark` when it runs.
void writeMarker(const QString& path, const QString& mark) {
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // The marker path sits inside single quotes in the script, so it must not contain a single
    // quote itself. The redirection creates the file, which is what the tests look for.
    script.write(QStringLiteral("#!/bin/sh\necho \"started $*\" > '%1'\n").arg(mark).toUtf8());
    // Closing flushes the script and drops the write handle before anything runs it; Linux refuses
    // to execute a file that is still open for writing.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// Takes the tool from the build's helpers folder by full path, so an "open" elsewhere on PATH is
// not picked up.
QString openTool() {
    return QDir(QString::fromUtf8(BuildSettings::buildHelpersFolder))
        .filePath(QStringLiteral("open"));
}

} // namespace

// The tests share one temporary folder, so each uses its own bundle and marker names; a reused
// marker name would let an earlier launch pass for a later one.
class DesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;

private slots:
    // An empty bundle column means that no bundle holds the executable.
    void findsTheBundleHoldingAnExecutable_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("bundle");
        QTest::addRow("inside a bundle") << QStringLiteral("/A/Ostrel.app/Contents/MacOS/Ostrel")
                                         << QStringLiteral("/A/Ostrel.app");
        QTest::addRow("a quarantined copy")
            << QStringLiteral("/private/var/AppTranslocation/X/d/Ostrel.app/Contents/MacOS/run")
            << QStringLiteral("/private/var/AppTranslocation/X/d/Ostrel.app");
        QTest::addRow("a build folder") << QStringLiteral("/work/build/app/ostrel") << QString();
        QTest::addRow("a folder not named like a bundle")
            << QStringLiteral("/A/Ostrel/Contents/MacOS/Ostrel") << QString();
        QTest::addRow("not in the executables folder")
            << QStringLiteral("/A/Ostrel.app/Contents/Resources/tool") << QString();
    }

    void findsTheBundleHoldingAnExecutable() {
        QFETCH(QString, executable);
        QFETCH(QString, bundle);
        // No result becomes an empty string here, which is how the rows spell "none".
        QCOMPARE(RunningBundle::holding(executable).value_or(QString()), bundle);
    }

    void listsARunningBundledProgram() {
        const QString bundle =
            makeBundle(m_temp.path(), QStringLiteral("Sleeper"), QStringLiteral("Sleeper"));
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/Sleeper");
        // A real binary is copied in, because a script would run with the shell as its process
        // executable, outside the bundle. The copy keeps the execute permission.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executable));
        // Being on disk is not enough to be listed; the program has to be running.
        QVERIFY(!RunningApplications::bundles().contains(bundle));

        QProcess sleeper;
        sleeper.start(executable, {QStringLiteral("30")});
        QVERIFY(sleeper.waitForStarted());
        QTRY_VERIFY(RunningApplications::bundles().contains(bundle));

        sleeper.kill();
        // Waiting reaps the killed child, so the list can be checked at once without polling.
        sleeper.waitForFinished();
        QVERIFY(!RunningApplications::bundles().contains(bundle));
    }

    void openStartsABundlesDeclaredExecutable() {
        // The executable's name differs from the bundle's, so the tool has to read it from the
        // information list and cannot derive it from the folder name.
        const QString bundle =
            makeBundle(m_temp.path(), QStringLiteral("Opened"), QStringLiteral("launcher"));
        const QString mark = m_temp.filePath(QStringLiteral("opened"));
        writeMarker(bundle + QStringLiteral("/Contents/MacOS/launcher"), mark);

        QCOMPARE(QProcess::execute(openTool(), {bundle}), 0);
        QTRY_VERIFY(QFile::exists(mark));
    }

    void openRefusesWhatIsNotThere() {
        // QProcess::execute gives negative values when a program cannot start or crashes, so 1
        // shows that the tool ran and refused. A missing bundle and a missing argument give the
        // same code.
        QCOMPARE(QProcess::execute(openTool(), {m_temp.filePath(QStringLiteral("Gone.app"))}), 1);
        QCOMPARE(QProcess::execute(openTool(), {}), 1);
    }

    void theDesktopOpensAnApplicationThroughTheTool() {
        const QString bundle =
            makeBundle(m_temp.path(), QStringLiteral("Desk"), QStringLiteral("desk"));
        const QString mark = m_temp.filePath(QStringLiteral("desk"));
        writeMarker(bundle + QStringLiteral("/Contents/MacOS/desk"), mark);

        SystemDesktop().openApplication(bundle);
        QTRY_VERIFY(QFile::exists(mark));
    }

    void theRelaunchLineReopensTheBundleAfterASecond() {
        // A bundle path with a space and a quote must reach the tool as one argument.
        const QString bundle =
            makeBundle(m_temp.path(), QStringLiteral("Re launch's"), QStringLiteral("again"));
        const QString mark = m_temp.filePath(QStringLiteral("again"));
        writeMarker(bundle + QStringLiteral("/Contents/MacOS/again"), mark);

        QElapsedTimer clock;
        clock.start();
        QProcess shell;
        // With "sh -c", the first argument after the command text becomes $0, not $1. The bundle
        // path is therefore handed over as data and is not parsed as shell text.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), SystemDesktop::relaunchCommand(), bundle});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.exitCode(), 0);
        QTRY_VERIFY(QFile::exists(mark));
        // The clock started before the shell did, so a launch that skipped the one-second delay
        // could fall below this bound.
        QVERIFY(clock.elapsed() >= 1000);
    }
};

OSTREL_TEST_GUILESS_MAIN(DesktopTest)
#include "DesktopTest.moc"
