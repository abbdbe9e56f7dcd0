#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Everything below a folder, for tests that prove an attack changed nothing: each entry's
// path relative to the folder, mapped to what it is ("folder", "link -> target", or the
// file's bytes). Links are recorded, never followed.
namespace TreeSnapshot {

QMap<QString, QByteArray> of(const QString& folder);

// Every path below `folder`, relative to it, sorted; names as the file system holds them.
QStringList paths(const QString& folder);

} // namespace TreeSnapshot
