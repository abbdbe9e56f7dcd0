/*
 * Renames a file to a sibling name stamped with UTC milliseconds; a name already taken counts as
 * failure.
 */
#include "MoveAside.h"

#include "AtomicRename.h"

#include <QDateTime>
#include <QFile>

bool moveAside(const QString& path) {
    const QString aside =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // The encoded temporaries live until the call returns, keeping both pointers valid.
    return AtomicRename::exclusive(QFile::encodeName(path).constData(),
                                   QFile::encodeName(aside).constData()) == 0;
}
