#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Everything below a folder, for tests that prove an attack changed nothing: each entry's
// path relative to the folder, mapped to what it is ("folder", "link -> target", or the
// file's bytes). Links are recorded, never followed.
namespace TreeSnapshot {

QMap<QString, QByteArray> of(const QString& folder);

} // namespace TreeSnapshot
