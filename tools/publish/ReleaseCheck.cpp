/*
 * Tries each release archive the way an installation would and turns what goes wrong into
 * sentences for the maker. Apps are unpacked into a temporary folder where each part goes through
 * the installer's bundle proof; packs are installed for practice into temporary places. Exceptions
 * of the two installer error types become returned text, so the caller can join the results of
 * many archives. The temporary folders remove themselves on every way out.
 */
#include "ReleaseCheck.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <catalog/Version.h>
#include <installer/InstallError.h>
#include <installer/Installer.h>
#include <installer/SystemError.h>
#include <installer/placement/ZipArchive.h>
#include <installer/proofs/BundleProof.h>
#include <optional>

namespace {

// Names an item by its id and the last segment of its address, so "/rel/a.zip" shows as "a.zip".
// QFileInfo only splits the text here; no file is looked up.
QString label(const CatalogItem& item) {
    return QStringLiteral("%1 (%2)").arg(item.id, QFileInfo(item.file.url).fileName());
}

// Unpacks `zip` into `folder`; the problem when the tool refuses, or nothing.
std::optional<QString> unpack(const QString& zip, const QString& folder) {
    // Both error types become text so that app() has one kind of failure to handle; any other
    // exception passes through.
    try {
        ZipArchive::unpack(zip, folder);
        return std::nullopt;
    } catch (const InstallError& error) {
        return error.errorDescription();
    } catch (const SystemError& error) {
        return error.message();
    }
}

// The maker's sentences for what the installer's own proof found wrong with one part.
QStringList checkPart(const CatalogItem& item, const AppPart& part, const QString& folder,
                      const Installer& installer) {
    const QString where = QStringLiteral("%1: %2").arg(label(item), part.path);
    QStringList problems;
    // The proof still runs after this, so a missing identifier does not hide a wrong version or
    // signature.
    if (part.bundleID.isEmpty()) {
        problems << QStringLiteral("%1 has no bundle identifier in the description").arg(where);
    }
    const Version offered(item.version, item.build);
    const BundleProof proof = proveBundle(installer.codeCheck, folder, part, offered);
    // One part can have several problems at once, and each gets its own sentence.
    for (const BundleProof::Problem problem : proof.problems) {
        switch (problem) {
        case BundleProof::Problem::leavesTheFolder:
            problems
                << QStringLiteral("%1: the path %2 leaves the archive").arg(label(item), part.path);
            break;
        case BundleProof::Problem::missing:
            problems << QStringLiteral("%1 is not in the archive").arg(where);
            break;
        case BundleProof::Problem::identifier:
            // With no identifier in the description there is nothing to compare, and that was
            // already reported above, so a second sentence would only repeat it.
            if (!part.bundleID.isEmpty()) {
                problems << QStringLiteral("%1 carries the identifier \"%2\", not \"%3\"")
                                .arg(where, proof.identifier.value_or(QStringLiteral("(none)")),
                                     part.bundleID);
            }
            break;
        case BundleProof::Problem::version:
            // The same problem covers a version that cannot be read and one that differs; the
            // proof's empty version marks the first, and must be tested before it is dereferenced
            // below.
            if (!proof.version) {
                problems << QStringLiteral("%1 has no readable version").arg(where);
            } else {
                problems << QStringLiteral("%1 is version %2 build %3, not %4 build %5")
                                .arg(where, proof.version->text)
                                .arg(proof.version->build)
                                .arg(item.version)
                                .arg(item.build);
            }
            break;
        case BundleProof::Problem::signature:
            problems << QStringLiteral("%1 is not validly signed with the maker's Developer ID")
                            .arg(where);
            break;
        }
    }
    return problems;
}

} // namespace

QStringList ReleaseCheck::app(const CatalogItem& item, const QString& zip,
                              const Installer& installer) {
    const QList<AppPart> parts = item.appParts();
    // Without this an app that lists no parts would run through the loop below with no problems
    // and count as sound.
    if (parts.isEmpty()) {
        return {QStringLiteral("%1 lists no bundles").arg(label(item))};
    }
    QTemporaryDir staging;
    if (!staging.isValid()) {
        return {QStringLiteral("%1: no room to unpack it").arg(label(item))};
    }
    // A failed unpacking ends the check, since the parts would otherwise all be reported as
    // missing or broken for the same single cause.
    if (const auto problem = unpack(zip, staging.path())) {
        return {QStringLiteral("%1: %2").arg(label(item), *problem)};
    }
    QStringList problems;
    // Goes on after a bad part, so one run reports on every bundle in the archive.
    for (const AppPart& part : parts) {
        problems << checkPart(item, part, staging.path(), installer);
    }
    return problems;
}

QStringList ReleaseCheck::pack(const CatalogItem& item, const QString& zip) {
    QTemporaryDir practice;
    if (!practice.isValid()) {
        return {QStringLiteral("%1: no room to unpack it").arg(label(item))};
    }
    // A new installer whose three folders all lie inside `practice`, so the trial does not put the
    // pack among the maker's own installed ones.
    Installer installer;
    installer.places = Places{practice.filePath(QStringLiteral("Applications")),
                              practice.filePath(QStringLiteral("Packs")),
                              practice.filePath(QStringLiteral("Support")), true};
    try {
        // The installation is the whole check: finishing without an exception means the pack is
        // sound, and the installed copy goes away with `practice`.
        installer.installPack(item, zip);
        return {};
    } catch (const InstallError& error) {
        return {QStringLiteral("%1: %2").arg(label(item), error.errorDescription())};
    } catch (const SystemError& error) {
        return {QStringLiteral("%1: %2").arg(label(item), error.message())};
    }
}
