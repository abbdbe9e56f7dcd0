#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files and folders read and written the plain way, for tests that set up or inspect them and
// judge the outcome themselves.
namespace TestFiles {

// The bytes of the file at `path`; empty when it cannot be opened.
QByteArray contents(const QString& path);

// Writes `bytes` to `path` (its folder must exist), replacing what was there. False when the
// file cannot be opened or not every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes);

// The names in `folder`, hidden and system entries included.
QStringList entriesOf(const QString& folder);

} // namespace TestFiles
