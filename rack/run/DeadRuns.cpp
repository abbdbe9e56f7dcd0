#include "DeadRuns.h"

#include <QDir>
#include <QFileInfo>
#include <installer/InstallError.h>
#include <installer/Recovery.h>
#include <installer/records/InstallLock.h>

namespace DeadRuns {

void recover(const Places& places, const std::optional<QString>& runningBundle) {
    if (!QFileInfo(places.support).isDir()) {
        return;
    }
    try {
        if (const std::optional<InstallLock> lock = InstallLock::tryTake(places.support)) {
            Recovery::recover(Recovery::stagingPlaces(places, runningBundle), QDir::tempPath(),
                              *lock);
        }
    } catch (const InstallError&) {
        // A lock that cannot be made: the next run tries again, under its own lock.
    }
}

} // namespace DeadRuns
