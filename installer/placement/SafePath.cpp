/*
 * Judges a path by its text alone, without looking at the disk.
 */
#include "SafePath.h"

#include <QStringList>

bool isSafeRelativePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
        return false;
    }
    // split keeps empty parts, so "a//b" and "a/" each yield an empty component and are refused.
    const QStringList components = path.split(QLatin1Char('/'));
    for (const QString& component : components) {
        if (component.isEmpty() || component == u"." || component == u"..") {
            return false;
        }
    }
    return true;
}

bool isSafeFolderName(const QString& name) {
    return isSafeRelativePath(name) && !name.contains(QLatin1Char('/'));
}
