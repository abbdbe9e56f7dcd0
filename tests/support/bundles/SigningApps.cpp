/*
 * Makes app bundles, signed or not, and inspects what an operation left on disk: versions, staging
 * folders and quarantine marks. makeSigned builds on makeUnsigned, and the two quarantine
 * functions share one walk and one attribute name. isolateStandIns changes the environment, so it
 * has to run before anything that reads those variables.
 */
#include "SigningApps.h"

#include "BundleFixture.h"
#include "SigningFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <installer/proofs/AppBundle.h>
#include <installer/systemtools/ToolRunner.h>
#include <platform/process/SystemTools.h>
#include <sys/xattr.h>

namespace {

// Linux lets ordinary processes set their own extended attributes only under the "user." prefix.
const char quarantine[] = "user.com.apple.quarantine";

// Lists the path itself first, then everything below it. Links are listed but not followed.
QStringList everythingAt(const QString& path) {
    QStringList all{path};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        all.append(it.next());
    }
    return all;
}

} // namespace

namespace SigningApps {

QString makeUnsigned(const QString& path, const AppTraits& traits) {
    BundleFixture::App app;
    app.info = {traits.identifier, traits.version, traits.build};
    for (const QString& plugin : traits.plugins) {
        // The last dotted part names the plugin, so "com.velkaro.synth.au" becomes "au".
        // Identifiers ending in the same part would share one folder. Plugins take the app's
        // version and build.
        app.plugins.append(
            {plugin.section(QLatin1Char('.'), -1), {plugin, traits.version, traits.build}});
    }
    return BundleFixture::makeApp(path, app);
}

QString makeSigned(const QString& path, const AppTraits& traits, const SigningIdentity& identity) {
    makeUnsigned(path, traits);
    SigningFixture::sign(path, identity);
    return path;
}

void isolateStandIns(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/data"));
    QDir().mkpath(folder + QStringLiteral("/home"));
    // These hold for the whole process and the tools started afterwards, and nothing here restores
    // the old values.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
    qputenv("HOME", QFile::encodeName(folder + QStringLiteral("/home")));
}

QString versionOf(const QString& bundle) {
    const std::optional<Version> version = AppBundle::version(bundle);
    return version ? version->text + QStringLiteral(" (") + QString::number(version->build) +
                         QLatin1Char(')')
                   : QStringLiteral("none");
}

QStringList stagingLeftIn(const QString& folder) {
    QStringList left;
    // The pattern limits what is reported, not which folders are searched, so nested staging
    // folders are found. Hidden is needed because their names begin with a dot.
    QDirIterator it(folder, {QStringLiteral(".ostrel-staging-*")},
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        left.append(it.next());
    }
    return left;
}

bool quarantineAll(const QString& path) {
    for (const QString& entry : everythingAt(path)) {
        // setxattr follows links, so it would mark the target, possibly outside the path, or fail
        // on a dangling link.
        if (QFileInfo(entry).isSymLink()) {
            continue;
        }
        const QByteArray native = QFile::encodeName(entry);
        // 12 is the length of the value without its terminating zero. Flags of 0 create the
        // attribute or replace it.
        if (setxattr(native.constData(), quarantine, "0083;Browser", 12, 0) != 0) {
            return false;
        }
    }
    return true;
}

QStringList quarantinedIn(const QString& path) {
    QStringList marked;
    for (const QString& entry : everythingAt(path)) {
        const QByteArray native = QFile::encodeName(entry);
        // A size of 0 asks only for the value's length, so an empty attribute counts as well.
        // Links are examined themselves, so one that points to a marked file is not listed.
        if (lgetxattr(native.constData(), quarantine, nullptr, 0) >= 0) {
            marked.append(entry);
        }
    }
    return marked;
}

QStringList launchServicesPaths() {
    return ToolRunner::run(SystemTools::lsregister(), {QStringLiteral("-dump")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace SigningApps
