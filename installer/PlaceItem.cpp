#include "PlaceItem.h"

#include "RemoveTree.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

bool replaceThroughScratch(const QByteArray& item, const QByteArray& target,
                           const QString& scratch) {
    QByteArray aside = QFile::encodeName(scratch) + "/replaced-XXXXXX";
    if (!::mkdtemp(aside.data())) {
        return false;
    }
    const QByteArray old = aside + "/item";
    if (::rename(target.constData(), old.constData()) != 0) {
        ::rmdir(aside.constData());
        return false;
    }
    if (::rename(item.constData(), target.constData()) != 0) {
        ::rename(old.constData(), target.constData());
        return false;
    }
    removeTree(QFile::decodeName(aside));
    return true;
}

} // namespace

bool placeItem(const QString& item, const QString& target, const QString& scratch) {
    const QByteArray from = QFile::encodeName(item);
    const QByteArray to = QFile::encodeName(target);
    if (!exists(to)) {
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                           RENAME_NOREPLACE) == 0 ||
               (errno == EINVAL && ::rename(from.constData(), to.constData()) == 0);
    }
    // After the exchange the old item sits where the new one was.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        removeTree(item);
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    return replaceThroughScratch(from, to, scratch);
}
