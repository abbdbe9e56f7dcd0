/*
 * Renames an entry within its folder by appending ".unreadable-" and the UTC time in milliseconds,
 * and returns false rather than replace an existing name.
 */
#include "MoveAside.h"

#include <QDateTime>
#include <QFile>
#include <fcntl.h>
#include <stdio.h>

bool moveAside(const QString& path) {
    const QString aside =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return ::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                       QFile::encodeName(aside).constData(), RENAME_NOREPLACE) == 0;
}
