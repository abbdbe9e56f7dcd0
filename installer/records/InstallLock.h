#pragma once

#include <QString>
#include <optional>
#include <platform/files/UniqueFd.h>

// The one lock that makes installing and changing the install records one program's work at a
// time: an exclusive lock on the file "install.lock" in the support folder. An install run holds
// it from before its first download to its end, and so does everything that changes the records
// or recovers what a dead run left. The system drops it when its holder ends, however it ends,
// so a killed program never leaves it held.
class InstallLock {
public:
    // Takes the lock if nobody holds it; none when another holder has it. Throws
    // InstallError::inTheWay when a link, folder or pipe sits at the lock file's name, and
    // InstallError::ownFolder with `support` when the lock file cannot be made.
    static std::optional<InstallLock> tryTake(const QString& support);
    // Takes the lock, waiting for as long as another holder keeps it. Throws as tryTake.
    static InstallLock take(const QString& support);

    InstallLock(InstallLock&&) noexcept = default;
    InstallLock& operator=(InstallLock&&) noexcept = default;

private:
    explicit InstallLock(int fd) : m_fd(fd) {}
    // Holding it open holds the lock.
    UniqueFd m_fd;
};
