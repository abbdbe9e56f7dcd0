#include "RackHarness.h"

#include <BundleFixture.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <TestEntry.h>
#include <csignal>
#include <rack/run/HostCheck.h>

// START asks whether a music program is open without holding up the window, and a process
// list that does not answer in time counts as none.
class RackHostCheckTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowGoesOnWhileTheHostIsAsked_data() {
        QTest::addColumn<QByteArray>("processList");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<QString>("host");

        QTest::addRow("a plugin process runs")
            << QByteArray("exit 0") << false << QStringLiteral("A music program");
        QTest::addRow("none runs") << QByteArray("exit 1") << false << QString();
        // "exec" makes the shell itself the sleeper, so the process that hangs is the one
        // that must be stopped.
        QTest::addRow("the process list hangs")
            << QByteArray("echo $$ > \"$0.pid\"; exec sleep 600") << true << QString();
        QTest::addRow("the process list cannot be started") << QByteArray() << false << QString();
        // What the process list leaves running holds its output open for minutes; the answer
        // is the list's own, given when it exits, well inside the limit.
        QTest::addRow("a plugin process runs, and the list leaves a child behind")
            << QByteArray("sleep 300 & echo $! > \"$0.left\"; exit 0") << false
            << QStringLiteral("A music program");
    }

    void theWindowGoesOnWhileTheHostIsAsked() {
        QFETCH(QByteArray, processList);
        QFETCH(bool, hangs);
        QFETCH(QString, host);

        RackHarness harness;
        harness.serveCatalog(catalogOf({RackHarness::missingApp(QStringLiteral("synth"))}));
        const QString tool = harness.temp.filePath(QStringLiteral("pgrep"));
        const QString asked = tool + QStringLiteral(".asked");
        if (!processList.isEmpty()) {
            BundleFixture::writeFile(tool, "#!/bin/sh\necho \"$*\" >> '" +
                                               QFile::encodeName(asked) + "'\n" + processList +
                                               "\n");
            QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        RackOptions options = harness.options();
        options.openHost = [tool] { return HostCheck::openHost(tool); };
        Rack rack(options);
        QVERIFY(refreshed(rack));

        // The main thread's event loop turns while the question is out: this timer fires.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(20);
        std::optional<int> ticksAtAnswer;
        QElapsedTimer clock;
        qint64 answeredAfter = 0;
        const auto answered = [&] {
            if (!ticksAtAnswer) {
                ticksAtAnswer = ticks;
                answeredAfter = clock.elapsed();
            }
        };
        connect(&rack, &Rack::hostWarningChanged, this, answered);
        connect(&rack, &Rack::phaseChanged, this, [&] {
            if (rack.phaseKind() == Rack::Working) {
                answered();
            }
        });

        clock.start();
        rack.start();
        // Pressed again while the question is out: nothing more is asked.
        rack.start();
        QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        QCOMPARE(rack.hostWarning(), QString());
        QVERIFY(!ticksAtAnswer);

        QVERIFY(QTest::qWaitFor([&] { return ticksAtAnswer.has_value(); },
                                int(HostCheck::answerLimit.count()) + 5000));
        if (host.isEmpty()) {
            // No host: the run began.
            QCOMPARE(rack.hostWarning(), QString());
        } else {
            QCOMPARE(rack.hostWarning(), host);
            QCOMPARE(phaseOf(rack), Rack::Phase::ready());
        }
        if (!processList.isEmpty()) {
            QFile file(asked);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("-x GlimraAU\n"));
        }

        QFile leftBehind(tool + QStringLiteral(".left"));
        if (leftBehind.open(QIODevice::ReadOnly)) {
            const pid_t pid = leftBehind.readAll().trimmed().toInt();
            QVERIFY(pid > 0);
            ::kill(pid, SIGKILL);
            // Answered as soon as the list exited, not when the limit ran out.
            QVERIFY2(answeredAfter < HostCheck::answerLimit.count() / 2,
                     qPrintable(QString::number(answeredAfter)));
        }

        if (hangs) {
            QVERIFY2(*ticksAtAnswer > 0, "the main thread waited for the process list");
            // The hanging process list is stopped, not left behind.
            QFile pidFile(tool + QStringLiteral(".pid"));
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            const pid_t pid = pidFile.readAll().trimmed().toInt();
            QVERIFY(pid > 0);
            QTRY_VERIFY(::kill(pid, 0) != 0);
        }
        // Whatever the press began (a run, the refresh after it) ends before the rack goes, so
        // nothing it started outlives it. Not a check: the rows above said what matters.
        [[maybe_unused]] const bool settled = QTest::qWaitFor(
            [&] {
                const auto kind = rack.phaseKind();
                return kind != Rack::Working && kind != Rack::Loading;
            },
            10000);
    }
};

OSTREL_TEST_GUILESS_MAIN(RackHostCheckTest)
#include "RackHostCheckTest.moc"
