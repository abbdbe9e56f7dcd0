/*
 * Checks one unpacked bundle against the catalog part and offered version, collecting problems
 * instead of throwing. An unsafe path or a missing folder ends the check at once, as there is
 * nothing to read; the identifier, version and code checks then run regardless of each other, so
 * one proof can list several problems.
 */
#include "BundleProof.h"

#include "PathChecks.h"
#include "SafePath.h"

#include <QDir>

BundleProof proveBundle(const Installer& installer, const QString& folder, const AppPart& part,
                        const Version& offered) {
    BundleProof proof;
    if (!isSafeRelativePath(part.path)) {
        proof.problems.append(BundleProof::Problem::leavesTheFolder);
        return proof;
    }
    // Reached without any link: what is checked here is exactly what would be placed.
    if (!isRealFolderBelow(folder, part.path)) {
        proof.problems.append(BundleProof::Problem::missing);
        return proof;
    }
    const QString bundle = QDir(folder).filePath(part.path);
    proof.identifier = Installer::bundleID(bundle);
    if (proof.identifier != part.bundleID) {
        proof.problems.append(BundleProof::Problem::identifier);
    }
    proof.version = Installer::version(bundle);
    if (proof.version != offered) {
        proof.problems.append(BundleProof::Problem::version);
    }
    if (!installer.passesCodeCheck(bundle)) {
        proof.problems.append(BundleProof::Problem::signature);
    }
    return proof;
}
