/*
 * Tests a part's place first, where an unsafe path or a missing folder ends the proof at once,
 * then its identifier, version and signature, each tested whatever the others gave, so one run
 * lists every mismatch.
 */
#include "BundleProof.h"

#include "AppBundle.h"

#include <QDir>
#include <installer/placement/PathChecks.h>
#include <installer/placement/SafePath.h>

BundleProof proveBundle(const CodeCheck& codeCheck, const QString& folder, const AppPart& part,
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
    proof.identifier = AppBundle::bundleID(bundle);
    if (proof.identifier != part.bundleID) {
        proof.problems.append(BundleProof::Problem::identifier);
    }
    proof.version = AppBundle::version(bundle);
    // An unreadable version is an empty optional, which never equals `offered`, so absence is
    // reported as a version problem too.
    if (proof.version != offered) {
        proof.problems.append(BundleProof::Problem::version);
    }
    if (!codeCheck.passes(bundle)) {
        proof.problems.append(BundleProof::Problem::signature);
    }
    return proof;
}
