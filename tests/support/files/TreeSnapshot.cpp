/*
 * Walks a folder tree with QDirIterator, hidden and system entries included, and records either
 * what each entry is or just its relative path. Neither walk asks to follow links, so a linked
 * folder stays a single entry.
 */
#include "TreeSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace TreeSnapshot {

QMap<QString, QByteArray> of(const QString& folder) {
    QMap<QString, QByteArray> tree;
    const QDir top(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray what;
        // Tested first because isDir and open both look through a link to its target.
        if (info.isSymLink()) {
            what = "link -> " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            what = "folder";
        } else {
            QFile file(path);
            what = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        }
        tree.insert(top.relativeFilePath(path), what);
    }
    return tree;
}

QStringList paths(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Drops the prefix and one slash: with "/tmp/a", "/tmp/a/b/c" becomes "b/c". The folder
        // must come without a trailing slash.
        found.append(it.next().mid(folder.size() + 1));
    }
    found.sort();
    return found;
}

} // namespace TreeSnapshot
