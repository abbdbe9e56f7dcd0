/*
 * Checks the xattr program that SystemTools names, on real files in a temporary folder. The tests
 * set the quarantine attribute by system call, run the program, and read the attribute back by
 * system call, so its effect is judged independently of its own output.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <platform/process/SystemTools.h>
#include <sys/xattr.h>

using namespace Qt::StringLiterals;

namespace {

// Linux lets ordinary programs set attributes only under "user.". The program is given the name
// without that prefix and has to add it.
const char quarantine[] = "user.com.apple.quarantine";

bool mark(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // The length 6 covers the text without its terminating zero, and flags of 0 allow both
    // creating and replacing.
    return setxattr(native.constData(), quarantine, "0081;x", 6, 0) == 0;
}

bool isMarked(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // A size of 0 asks only for the value's length; a missing attribute gives -1. A link is
    // examined itself, not its target.
    return lgetxattr(native.constData(), quarantine, nullptr, 0) >= 0;
}

int runXattr(const QStringList& arguments) {
    QProcess tool;
    tool.start(SystemTools::program(SystemTools::xattr()), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit) {
        // No exit code is negative, so this can't be mistaken for one.
        return -1;
    }
    return tool.exitCode();
}

} // namespace

class XattrStandInTest : public QObject {
    Q_OBJECT

private slots:
    void removesTheMarkBelowAPathWithoutFollowingLinks() {
        QTemporaryDir folder;
        const QString app = folder.path() + u"/Synth.app"_s;
        const QString outside = folder.path() + u"/outside.txt"_s;
        QVERIFY(QDir().mkpath(app + u"/Contents/MacOS"_s));
        QFile(app + u"/Contents/MacOS/Synth"_s).open(QIODevice::WriteOnly);
        QFile(outside).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(outside, app + u"/Contents/outside"_s));
        const QStringList marked{app, app + u"/Contents"_s, app + u"/Contents/MacOS/Synth"_s,
                                 outside};
        for (const QString& path : marked) {
            if (!mark(path)) {
                QSKIP("this file system keeps no user attributes");
            }
        }

        QCOMPARE(runXattr({u"-dr"_s, u"com.apple.quarantine"_s, app}), 0);
        // The first three paths belong to the bundle; `outside` is last and is checked separately,
        // since only a link leads to it.
        for (const QString& path : marked.first(3)) {
            QVERIFY2(!isMarked(path), qPrintable(path));
        }
        QVERIFY2(isMarked(outside), "the link's target outside was followed");

        // Without -r only the named path is treated; without a mark there is nothing to do.
        QVERIFY(mark(app + u"/Contents"_s));
        QCOMPARE(runXattr({u"-d"_s, u"com.apple.quarantine"_s, app}), 0);
        QVERIFY(isMarked(app + u"/Contents"_s));
    }

    void reportsAMissingPathAndBadUsage() {
        QTemporaryDir folder;
        QCOMPARE(runXattr({u"-dr"_s, u"com.apple.quarantine"_s, folder.path() + u"/none"_s}), 1);
        QCOMPARE(runXattr({u"-x"_s, u"com.apple.quarantine"_s, folder.path()}), 2);
        // Exit code 2 stands for wrong usage, here -r without -d, and 1 for a path that doesn't
        // exist.
        QCOMPARE(runXattr({u"-r"_s, u"com.apple.quarantine"_s, folder.path()}), 2);
    }
};

OSTREL_TEST_GUILESS_MAIN(XattrStandInTest)
#include "XattrTest.moc"
