#pragma once

#include "Places.h"

#include <QString>
#include <QStringList>
#include <installer/records/InstallLock.h>
#include <optional>

// Finishes or undoes what an install run that died (killed, crashed, power cut) left behind.
// It looks only where runs stage: for staging folders (".ostrel-staging-*") in the given
// folders, and for downloads ("ostrel-*.zip") in the temporary folder. A staging folder or a
// download that a live run holds (see StagingFolder) is left alone, and so is a staging folder
// that is not ours: not a real folder of this user, or without a journal written for that very
// folder (see PlacementJournal). Of ours:
// - a staging folder whose journal names an old item while its target is missing gets the old
//   item put back at the target, moved through open folders without following any link;
// - every staging folder is then removed, with what it holds (after a finished swap that is
//   the old copy), and every download of this user is removed.
// Nothing outside a staging folder and its journal's target folder is touched.
namespace Recovery {

// The folders an installer with these places stages in; `runningBundle` is where the program
// runs from, which it replaces in place when it updates itself.
QStringList stagingPlaces(const Places& places, const std::optional<QString>& runningBundle);

// Recovers in `folders` and `temporary`. The caller holds the install lock, so no run of this
// user starts or works meanwhile.
void recover(const QStringList& folders, const QString& temporary, const InstallLock& held);

} // namespace Recovery
