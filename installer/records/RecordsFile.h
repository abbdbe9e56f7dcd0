#pragma once

#include "InstallRecord.h"

#include <QString>
#include <installer/InstallHooks.h>

// The install records of packs, kept in "installed.json" in the support folder. Changing them
// is done under the install lock (InstallLock), which the caller holds.
struct RecordsFile {
    QString support{};
    InstallHooks hooks{};

    // The records. A file that is missing, unreadable, not JSON, or holds any malformed record
    // counts as empty: a half-trusted record must not make a pack look installed at some
    // version.
    InstallRecords read() const;
    // The records as they are about to be changed. A records file that cannot be read is moved
    // aside ("installed.json.unreadable-" + the time) rather than overwritten, so nothing in it
    // is lost; the records then start empty. Throws ownFolder when it cannot be moved.
    InstallRecords readToChange() const;
    // Replaces the file with `records`, durably: a crash leaves the old or the new records.
    // Throws ownFolder when the support folder cannot be written.
    void save(const InstallRecords& records) const;
};
