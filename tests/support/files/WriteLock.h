#pragma once

#include <QString>

// Makes a file or folder unwritable for as long as it lives, for tests that must see a write
// fail. Tests often run as root, who ignores permission bits, so as root the item gets the
// file system's immutable flag (what `chattr +i` sets; ext4, xfs and btrfs have it); for other
// users its write permission bits are cleared. Everything is restored on destruction, so a
// QTemporaryDir can remove the item afterwards.
//
//     WriteLock lock(places.packs);
//     if (!lock.isLocked()) QSKIP("this file system cannot make a folder unwritable");
class WriteLock {
public:
    explicit WriteLock(const QString& path);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool isLocked() const { return m_locked; }

private:
    QString m_path;
    bool m_locked = false;
    bool m_usedFlag = false;
    unsigned m_oldMode = 0;
};
