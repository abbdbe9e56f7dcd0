#pragma once

#include "CodeCheck.h"

#include <QList>
#include <QString>
#include <catalog/Catalog.h>
#include <catalog/Version.h>
#include <optional>

// Whether an unpacked bundle is exactly what a catalog item announces for one of its parts:
// the installer asks before it places anything, and the maker's publishing tool asks of every
// release archive, so both refuse the same bundles.
struct BundleProof {
    // In the order they are checked.
    enum class Problem {
        // The part's path is absolute, climbs with "..", or passes through a symbolic link:
        // what it names is not inside the unpacked archive.
        leavesTheFolder,
        // Nothing, or no real folder, at the part's path.
        missing,
        // No identifier, or another one than the part's.
        identifier,
        // No version, or another version or build than the item's (trailing zeros ignored).
        version,
        // Not intact, not validly signed with nested code, or not meeting the requirement.
        signature,
    };

    QList<Problem> problems;
    // What the bundle carries, for telling the maker what was found.
    std::optional<QString> identifier;
    std::optional<Version> version;

    bool proven() const { return problems.isEmpty(); }
    bool operator==(const BundleProof&) const = default;
};

// Proves the bundle at `part.path` below `folder` against `part.bundleID` and `offered`, with
// `codeCheck`. A part that is not there is only `leavesTheFolder` or `missing`;
// otherwise every other problem found is listed.
BundleProof proveBundle(const CodeCheck& codeCheck, const QString& folder, const AppPart& part,
                        const Version& offered);
