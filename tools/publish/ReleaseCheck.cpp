#include "ReleaseCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <catalog/Version.h>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/SystemError.h>
#include <optional>

namespace {

QString label(const CatalogItem& item) {
    return QStringLiteral("%1 (%2)").arg(item.id, QFileInfo(item.file.url).fileName());
}

// Unpacks `zip` into `folder`; the problem when the tool refuses, or nothing.
std::optional<QString> unpack(const QString& zip, const QString& folder) {
    try {
        Installer::unzip(zip, folder);
        return std::nullopt;
    } catch (const InstallError& error) {
        return error.errorDescription();
    } catch (const SystemError& error) {
        return error.message();
    }
}

QStringList checkPart(const CatalogItem& item, const AppPart& part, const QString& bundle,
                      const Installer& installer) {
    const QString where = QStringLiteral("%1: %2").arg(label(item), part.path);
    if (!QFileInfo(bundle).isDir()) {
        return {QStringLiteral("%1 is not in the archive").arg(where)};
    }
    QStringList problems;
    const std::optional<QString> identifier = Installer::bundleID(bundle);
    if (part.bundleID.isEmpty()) {
        problems << QStringLiteral("%1 has no bundle identifier in the description").arg(where);
    } else if (identifier != part.bundleID) {
        problems << QStringLiteral("%1 carries the identifier \"%2\", not \"%3\"")
                        .arg(where, identifier.value_or(QStringLiteral("(none)")), part.bundleID);
    }
    const std::optional<Version> found = Installer::version(bundle);
    const Version offered(item.version, item.build);
    if (!found) {
        problems << QStringLiteral("%1 has no readable version").arg(where);
    } else if (*found < offered || offered < *found) {
        problems << QStringLiteral("%1 is version %2 build %3, not %4 build %5")
                        .arg(where, found->text)
                        .arg(found->build)
                        .arg(item.version)
                        .arg(item.build);
    }
    if (!installer.passesCodeCheck(bundle)) {
        problems
            << QStringLiteral("%1 is not validly signed with the maker's Developer ID").arg(where);
    }
    return problems;
}

} // namespace

QStringList ReleaseCheck::app(const CatalogItem& item, const QString& zip,
                              const Installer& installer) {
    const QList<AppPart> parts = item.appParts();
    if (parts.isEmpty()) {
        return {QStringLiteral("%1 lists no bundles").arg(label(item))};
    }
    QTemporaryDir staging;
    if (!staging.isValid()) {
        return {QStringLiteral("%1: no room to unpack it").arg(label(item))};
    }
    if (const auto problem = unpack(zip, staging.path())) {
        return {QStringLiteral("%1: %2").arg(label(item), *problem)};
    }
    QStringList problems;
    for (const AppPart& part : parts) {
        const QString bundle = QDir::cleanPath(staging.filePath(part.path));
        // A part path that climbs out of the archive names nothing the archive holds.
        if (!bundle.startsWith(staging.path() + u'/')) {
            problems
                << QStringLiteral("%1: the path %2 leaves the archive").arg(label(item), part.path);
            continue;
        }
        problems << checkPart(item, part, bundle, installer);
    }
    return problems;
}

QStringList ReleaseCheck::pack(const CatalogItem& item, const QString& zip) {
    QTemporaryDir practice;
    if (!practice.isValid()) {
        return {QStringLiteral("%1: no room to unpack it").arg(label(item))};
    }
    Installer installer;
    installer.places = Places{practice.filePath(QStringLiteral("Applications")),
                              practice.filePath(QStringLiteral("Packs")),
                              practice.filePath(QStringLiteral("Support")), true};
    try {
        installer.installPack(item, zip);
        return {};
    } catch (const InstallError& error) {
        return {QStringLiteral("%1: %2").arg(label(item), error.errorDescription())};
    } catch (const SystemError& error) {
        return {QStringLiteral("%1: %2").arg(label(item), error.message())};
    }
}
