#pragma once

#include <QString>
#include <QStringList>
#include <platform/codesign/CodeSigner.h>

// Signed app bundles and the surroundings the installing operations need in tests.
namespace SigningApps {

// What a made app carries.
struct AppTraits {
    QString identifier;
    QString version;
    QString build;
    // Identifiers of the plugins it carries, each as "<last part of the identifier>.appex".
    QStringList plugins{};
};

// Makes the bundle at `path` (with BundleFixture) and signs it, nested code first.
QString makeSigned(const QString& path, const AppTraits& traits, const SigningIdentity& identity);

// Makes the bundle at `path` without signing it.
QString makeUnsigned(const QString& path, const AppTraits& traits);

// Points the stand-in system tools' data folder (their registries) at `folder`, for this
// process and the tools it starts, so that tests never share or touch the user's own.
void isolateStandIns(const QString& folder);

// The version the bundle at `bundle` carries, as "<version> (<build>)", or "none".
QString versionOf(const QString& bundle);

// The staging folders left anywhere in `folder` (hidden entries named ".ostrel-staging-*").
QStringList stagingLeftIn(const QString& folder);

// The quarantine attribute: set on everything at and below `path`, and the entries below
// `path` (itself included) that still carry it.
bool quarantineAll(const QString& path);
QStringList quarantinedIn(const QString& path);

// What the application database stand-in has recorded, one path a line.
QStringList launchServicesPaths();

} // namespace SigningApps
