/*
 * Reads, writes and lists files with plain Qt calls, showing failure in the result instead of
 * throwing.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>

namespace TestFiles {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // WriteOnly alone already empties an existing file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace TestFiles
