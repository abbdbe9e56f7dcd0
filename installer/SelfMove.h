#pragma once

#include "InstallHooks.h"
#include "Places.h"

#include <QString>
#include <installer/proofs/CodeCheck.h>

// Moves the running program into the Applications folder, replacing only the maker's own,
// intact, older copy of the same program.
struct SelfMove {
    Places places{};
    CodeCheck codeCheck{};
    InstallHooks hooks{};

    // Copies the bundle at `source` into the applications folder and answers where it now
    // lives (also when an equal or newer copy was already there). Throws InstallError.
    QString toApplications(const QString& source) const;
};
