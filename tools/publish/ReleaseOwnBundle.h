#pragma once

#include <QByteArray>
#include <QStringList>

// A release must not let any entry but the program's own replace or remove the program: no
// part path or `replaces` path of a product or expansion may be, hold or lie inside the
// program's bundle in the Applications folder (where the own entry's parts go).
namespace ReleaseOwnBundle {

// One sentence per entry that breaks the rule in the catalog text `json`; none when none
// does, or the catalog has no own entry or cannot be read (reported elsewhere).
QStringList problems(const QByteArray& json);

} // namespace ReleaseOwnBundle
