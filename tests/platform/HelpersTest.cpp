/*
 * Checks which helpers folder a program picks, by running a small probe that prints its choice and
 * comparing the two lines it writes. The probe is run once from inside a made-up bundle and also
 * from its build location, with and without an environment override. A last test looks at the
 * built helpers themselves.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <TestEntry.h>
#include <ostrel/BuildSettings.h>
#include <platform/process/SystemTools.h>

using namespace Qt::StringLiterals;

namespace {

// The probe's two lines: the helpers folder and the unpacking tool's executable.
QStringList probe(const QString& executable, const std::optional<QString>& override) {
    // Removes the override variable from the inherited environment before setting its own, so a
    // value set for the test run cannot leak into the "no override" cases.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"OSTREL_TEST_HELPERS"_s);
    if (override) {
        environment.insert(u"OSTREL_TEST_HELPERS"_s, *override);
    }
    process.setProcessEnvironment(environment);
    process.start(executable, {});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        // An empty list never equals the two expected lines, so a probe that hangs or fails also
        // fails the comparison.
        return {};
    }
    // The output ends in a line break; skipping empty parts keeps "a\nb\n" at two entries instead
    // of three.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class HelpersTest : public QObject {
    Q_OBJECT

private slots:
    void aProgramInABundleUsesTheBundlesHelpers_data() {
        QTest::addColumn<QString>("override"); // empty: none
        QTest::addRow("no override") << QString();
        // The override is for executables outside any bundle; a shipped program never obeys it.
        QTest::addRow("an override it ignores") << u"/tmp/elsewhere"_s;
    }

    void aProgramInABundleUsesTheBundlesHelpers() {
        QFETCH(QString, override);
        QTemporaryDir dir;
        // The canonical path keeps the expected text right when the temporary folder is reached
        // through a symbolic link. The space in the name checks that such paths survive.
        const QString bundle = QDir(dir.path()).canonicalPath() + u"/Some Program.app"_s;
        QVERIFY(QDir().mkpath(bundle + u"/Contents/MacOS"_s));
        const QString executable = bundle + u"/Contents/MacOS/probe"_s;
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_HELPERS_PROBE), executable));

        QCOMPARE(
            probe(executable, override.isEmpty() ? std::nullopt : std::optional(override)),
            (QStringList{bundle + u"/Contents/Helpers"_s, bundle + u"/Contents/Helpers/ditto"_s}));
    }

    void aProgramOutsideABundle() {
        const QString builtHelpers = QString::fromUtf8(BuildSettings::buildHelpersFolder);
        QCOMPARE(probe(QStringLiteral(OSTREL_HELPERS_PROBE), std::nullopt),
                 (QStringList{builtHelpers, builtHelpers + u"/ditto"_s}));
        // The override replaces the whole folder. It need not exist, since the probe only prints
        // paths.
        QCOMPARE(probe(QStringLiteral(OSTREL_HELPERS_PROBE), u"/tmp/fakes"_s),
                 (QStringList{u"/tmp/fakes"_s, u"/tmp/fakes/ditto"_s}));
    }

    void theBuiltProgramCarriesItsHelpers() {
        const QDir helpers(QString::fromUtf8(BuildSettings::buildHelpersFolder));
        // The built helpers must sit directly under a folder named "Contents", as they do in a
        // bundle.
        QCOMPARE(QFileInfo(helpers.path()).dir().dirName(), u"Contents"_s);
        for (const QString& tool :
             {SystemTools::ditto(), SystemTools::xattr(), SystemTools::pluginkit(),
              SystemTools::lsregister(), SystemTools::open()}) {
            // Keeps only what follows the last slash of the tool's path and looks for that name
            // among the built helpers.
            const QFileInfo built(helpers.filePath(tool.section(u'/', -1)));
            QVERIFY2(built.isFile() && built.isExecutable(), qPrintable(built.filePath()));
        }
    }
};

OSTREL_TEST_GUILESS_MAIN(HelpersTest)
#include "HelpersTest.moc"
