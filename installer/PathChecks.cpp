#include "PathChecks.h"

#include <QFile>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

bool existsAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isWritable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool isRealFolderBelow(const QString& folder, const QString& relative) {
    QString path = folder;
    for (const QString& component : relative.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + component;
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return false;
        }
    }
    return true;
}
