#include "RackHarness.h"

#include <BundleFixture.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <TestEntry.h>
#include <installer/systemtools/PluginRegistry.h>
#include <platform/process/SystemTools.h>

// A refresh puts every plugin question of its catalog to one listing of the registry.
class RackRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_data.isValid());
        // The stand-in registry keeps its list in the user's data folder; this test has its own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        QVERIFY2(QFile::exists(SystemTools::program(SystemTools::pluginkit())),
                 "the stand-in tools are not built");
    }

    void cleanup() { qunsetenv("OSTREL_TEST_HELPERS"); }

    void oneRegistryRunPerRefresh() {
        constexpr int count = 40;
        RackHarness harness;
        QJsonArray products;
        for (int n = 0; n < count; ++n) {
            const QString id = QStringLiteral("app%1").arg(n);
            BundleFixture::App app;
            app.info = {.identifier = QStringLiteral("com.velkaro.") + id,
                        .version = QStringLiteral("2.0"),
                        .build = QStringLiteral("20")};
            app.plugins = {{.name = QStringLiteral("AU"),
                            .info = {.identifier = QStringLiteral("com.velkaro.au.") + id}},
                           {.name = QStringLiteral("FX"),
                            .info = {.identifier = QStringLiteral("com.velkaro.fx.") + id}}};
            const QString bundle = BundleFixture::makeApp(
                QDir(harness.places().applications).filePath(id + QStringLiteral(".app")), app);
            // The last app's plugins never reach the registry.
            if (n + 1 < count) {
                PluginRegistry::addPluginsOf(bundle);
            }
            products.append(RackHarness::missingApp(id));
        }
        products.append(RackHarness::missingApp(QStringLiteral("absent")));
        products.append(harness.pack(QStringLiteral("bass")));
        harness.serveCatalog(catalogOf(products));

        // From here on the registry tool writes down every run, then answers as the stand-in.
        const QString runs = recordRegistryRuns(
            harness, "exec '" + QFile::encodeName(SystemTools::program(SystemTools::pluginkit())) +
                         "' \"$@\"");

        RackOptions options = harness.options();
        // The harness's places are a practice run's; this one asks the registry anyway.
        options.installer.checksPluginsAnyway = true;
        Rack rack(options);
        QVERIFY(refreshed(rack));
        QCOMPARE(runLines(runs), QStringList{QStringLiteral("-m")});
        QVERIFY(refreshed(rack));
        QCOMPARE(runLines(runs), (QStringList{QStringLiteral("-m"), QStringLiteral("-m")}));

        // Each app reads as its own plugins' answers say.
        QCOMPARE(rack.items().size(), count + 2);
        for (int n = 0; n + 1 < count; ++n) {
            QCOMPARE(rack.items().at(n).status, ItemStatus::upToDate(QStringLiteral("2.0")));
        }
        QCOMPARE(rack.items().at(count - 1).status, ItemStatus::notInstalled());
        QCOMPARE(rack.items().at(count).status, ItemStatus::notInstalled());
    }

    void aPracticeRunLeavesTheRegistryAlone() {
        RackHarness harness;
        BundleFixture::App app;
        app.info = {.version = QStringLiteral("2.0"), .build = QStringLiteral("20")};
        app.plugins = {{.name = QStringLiteral("AU"),
                        .info = {.identifier = QStringLiteral("com.velkaro.au.synth")}}};
        BundleFixture::makeApp(
            QDir(harness.places().applications).filePath(QStringLiteral("synth.app")), app);
        harness.serveCatalog(catalogOf({RackHarness::missingApp(QStringLiteral("synth"))}));
        const QString runs = recordRegistryRuns(harness, "exit 0");

        Rack rack(harness.options());
        QVERIFY(refreshed(rack));
        QCOMPARE(rack.items().first().status, ItemStatus::upToDate(QStringLiteral("2.0")));
        QVERIFY(!QFile::exists(runs));
    }

private:
    // Puts a registry tool in place that writes its arguments as one line of the returned
    // file on every run, then does `then`.
    static QString recordRegistryRuns(const RackHarness& harness, const QByteArray& then) {
        const QString runs = harness.temp.filePath(QStringLiteral("runs.txt"));
        const QString helpers = harness.temp.filePath(QStringLiteral("helpers"));
        const QString tool = QDir(helpers).filePath(QStringLiteral("pluginkit"));
        BundleFixture::writeFile(tool, "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(runs) +
                                           "'\n" + then + "\n");
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("OSTREL_TEST_HELPERS", QFile::encodeName(helpers));
        return runs;
    }

    static QStringList runLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_data;
};

OSTREL_TEST_GUILESS_MAIN(RackRegistryTest)
#include "RackRegistryTest.moc"
