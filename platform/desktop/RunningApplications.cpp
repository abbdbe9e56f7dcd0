/*
 * Lists the numeric folder names under /proc, sorts them as process numbers and follows each one's
 * "exe" link to an executable, which `RunningBundle::holding` turns into a bundle or nothing.
 */
#include "RunningApplications.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <platform/process/RunningBundle.h>

namespace RunningApplications {

QStringList bundles() {
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (isNumber) {
            pids.append(pid);
        }
    }
    // The folder listing is sorted as text, which would put 10 before 9.
    std::sort(pids.begin(), pids.end());

    QStringList found;
    for (const qint64 pid : pids) {
        // Processes of other users cannot be read; they are simply not listed.
        const QString executable =
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (executable.isEmpty()) {
            continue;
        }
        // Two processes of one bundle add it twice.
        if (const auto bundle = RunningBundle::holding(executable)) {
            found.append(*bundle);
        }
    }
    return found;
}

} // namespace RunningApplications
