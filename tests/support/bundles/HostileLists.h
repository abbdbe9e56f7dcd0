#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Information lists an attacker would plant where a bundle's list should be, for the tables of
// every reader that must neither hang nor crash on them.
namespace HostileLists {

enum class Kind {
    // The attacks as reported: arrays nested 200,000 deep (3 MB of XML, 1.6 MB binary).
    deepXml,
    deepBinary,
    // The same within the size limit, so that only the nesting can refuse them.
    deepXmlWithinSize,
    deepBinaryWithinSize,
    // A small binary list whose arrays each refer twice to the next one, 40 levels down.
    sharedBinary,
    // A binary list whose array refers to itself.
    loopingBinary,
    // A named pipe with no writer: a reader that opens it plainly waits forever.
    namedPipe,
    // A sparse 2 GB file.
    hugeFile,
    // A symbolic link to a well-formed list elsewhere.
    linkToList,
};

struct Row {
    const char* name;
    Kind kind;
};

// Every kind, with a readable row name.
QList<Row> rows();

// An XML list with `identifier` under "CFBundleIdentifier" and, under "Deep", arrays nested
// `depth` levels.
QByteArray deepXml(const QString& identifier, int depth);
// The same as a binary list. Each array refers `fanout` times to the next one, and the last
// one refers back to the first when `loops`.
QByteArray deepBinary(const QString& identifier, int depth, int fanout = 1, bool loops = false);

// Puts the list of `kind` at bundle/Contents/Info.plist, the bundle carrying `identifier` in
// it where the kind allows. Throws std::runtime_error when the disk refuses.
void plant(const QString& bundle, Kind kind, const QString& identifier);

} // namespace HostileLists
