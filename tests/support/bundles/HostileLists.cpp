/*
 * Puts information lists that strain a reader, or a pipe, a huge file or a link, where a bundle's
 * list belongs. rows supplies the table of cases, plant turns a kind into something on disk, and
 * deepXml and deepBinary produce the nested bytes. The binary form is assembled object by object
 * with computed references, which is what lets arrays share a child or point back at themselves.
 */
#include "HostileLists.h"

#include "BundleFixture.h"

#include <QDir>
#include <QFile>
#include <stdexcept>
#include <sys/stat.h>

namespace HostileLists {

namespace {

// An XML level costs 15 bytes, an opening and a closing tag, so this depth makes 3,000,000 bytes.
// A binary level costs 8, a four-byte array and a four-byte offset, which makes 1,600,000.
constexpr int reportedDepth = 200000;

// Writes the highest byte first, as binary property lists require: 260 in width 3 becomes 00 01
// 04.
void appendNumber(QByteArray& bytes, quint64 value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes.append(char((value >> shift) & 0xFF));
    }
}

// Up to 14 characters the length fits in the marker's low four bits, so "Deep" starts with 54.
// Longer text takes the marker 5F, then 10 for a one-byte integer, then the length: the 18
// characters of "CFBundleIdentifier" start with 5F 10 12. The text must be ASCII and at most 255
// bytes long.
QByteArray asciiObject(const QByteArray& text) {
    QByteArray object;
    if (text.size() < 15) {
        object.append(char(0x50 | text.size()));
    } else {
        object.append(char(0x5F)).append(char(0x10)).append(char(text.size()));
    }
    return object + text;
}

void require(bool ok, const QString& what) {
    if (!ok) {
        throw std::runtime_error(what.toStdString());
    }
}

} // namespace

QList<Row> rows() {
    return {
        {"200,000 arrays deep, XML", Kind::deepXml},
        {"200,000 arrays deep, binary", Kind::deepBinary},
        {"60,000 arrays deep in under 1 MiB, XML", Kind::deepXmlWithinSize},
        {"120,000 arrays deep in under 1 MiB, binary", Kind::deepBinaryWithinSize},
        {"arrays sharing their child 40 levels down, binary", Kind::sharedBinary},
        {"an array inside itself, binary", Kind::loopingBinary},
        {"a named pipe", Kind::namedPipe},
        {"a sparse 2 GB file", Kind::hugeFile},
        {"a symbolic link to a list", Kind::linkToList},
    };
}

// The identifier goes in without XML escaping, so it must not contain characters such as "&" or
// "<".
QByteArray deepXml(const QString& identifier, int depth) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" +
           identifier.toUtf8() + "</string><key>Deep</key>" +
           QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth) +
           "</dict></plist>\n";
}

// Objects are numbered by their place in the list: 0 is the top dictionary, 1 and 2 its keys, 3
// the identifier, and the arrays follow from 4. depth must be at least 1, since the dictionary
// always refers to object 4.
QByteArray deepBinary(const QString& identifier, int depth, int fanout, bool loops) {
    // Two bytes would number only 65,536 objects, too few for the 200,004 of the deepest list.
    constexpr int referenceWidth = 3;
    constexpr int offsetWidth = 4;
    const int firstArray = 4;
    QList<QByteArray> objects;
    // The top dictionary: keys 1 and 2, values 3 and the first array.
    QByteArray top(1, char(0xD2));
    for (const int reference : {1, 2, 3, firstArray}) {
        appendNumber(top, quint64(reference), referenceWidth);
    }
    objects << top << asciiObject("CFBundleIdentifier") << asciiObject("Deep")
            << asciiObject(identifier.toUtf8());
    for (int level = 0; level < depth; ++level) {
        const bool last = level == depth - 1;
        const int child = last ? firstArray : firstArray + level + 1;
        const int references = last ? (loops ? 1 : 0) : fanout;
        // The count shares the marker byte, so fanout may be at most 14. With a fanout of 2 the
        // first of several arrays is A2 00 00 05 00 00 05.
        QByteArray array(1, char(0xA0 | references));
        for (int i = 0; i < references; ++i) {
            appendNumber(array, quint64(child), referenceWidth);
        }
        objects << array;
    }
    QByteArray list("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        // Offsets count from the start of the file, header included: the dictionary lies at 8 and,
        // being 13 bytes long, puts the next object at 21.
        offsets << quint64(list.size());
        list += object;
    }
    const quint64 table = quint64(list.size());
    for (const quint64 offset : offsets) {
        appendNumber(list, offset, offsetWidth);
    }
    // The 32-byte trailer must come last, as readers find it from the end: six zero bytes, the two
    // widths, then the object count, the top object's number and the offset table's position in
    // eight bytes each.
    list += QByteArray(6, '\0');
    list.append(char(offsetWidth)).append(char(referenceWidth));
    appendNumber(list, quint64(objects.size()), 8);
    appendNumber(list, 0, 8);
    appendNumber(list, table, 8);
    return list;
}

void plant(const QString& bundle, Kind kind, const QString& identifier) {
    const QString list = bundle + QStringLiteral("/Contents/Info.plist");
    require(QDir().mkpath(bundle + QStringLiteral("/Contents")), bundle);
    // Clears what an earlier call left. Otherwise writing would go through an old link to its
    // target or block on an old pipe, and mkfifo and link would fail on the existing name.
    QFile::remove(list);
    switch (kind) {
    case Kind::deepXml:
        BundleFixture::writeInfoList(bundle, deepXml(identifier, reportedDepth));
        break;
    case Kind::deepBinary:
        BundleFixture::writeInfoList(bundle, deepBinary(identifier, reportedDepth));
        break;
    case Kind::deepXmlWithinSize:
        // 60,000 levels of 15 bytes are 900,000 bytes, below the 1,048,576 of 1 MiB. The binary
        // case below has 120,000 levels of 8 bytes, or 960,000.
        BundleFixture::writeInfoList(bundle, deepXml(identifier, 60000));
        break;
    case Kind::deepBinaryWithinSize:
        BundleFixture::writeInfoList(bundle, deepBinary(identifier, 120000));
        break;
    case Kind::sharedBinary:
        // Only 44 objects, but a reader that expands every reference visits the arrays 2^40 - 1
        // times, about 1.1 trillion.
        BundleFixture::writeInfoList(bundle, deepBinary(identifier, 40, 2));
        break;
    case Kind::loopingBinary:
        // With a depth of 1 the first array is also the last, so its back reference points to
        // itself.
        BundleFixture::writeInfoList(bundle, deepBinary(identifier, 1, 1, true));
        break;
    case Kind::namedPipe:
        require(::mkfifo(QFile::encodeName(list).constData(), 0644) == 0, list);
        break;
    case Kind::hugeFile: {
        QFile file(list);
        // A real list comes first and resize then extends the file to 2,147,483,648 bytes. The
        // added part reads as zeros and takes no space where the file system supports sparse
        // files.
        require(file.open(QIODevice::WriteOnly) &&
                    file.write(BundleFixture::infoListBytes({.identifier = identifier})) > 0 &&
                    file.resize(qint64(2) << 30),
                list);
        break;
    }
    case Kind::linkToList: {
        // The list lies beside the bundle: "/tmp/Synth.app" gives "/tmp/Synth.app.list". The link
        // stores this path as given, so bundle should be absolute; a relative target would be
        // resolved from Contents.
        const QString elsewhere = bundle + QStringLiteral(".list");
        BundleFixture::writeFile(elsewhere,
                                 BundleFixture::infoListBytes({.identifier = identifier}));
        require(QFile::link(elsewhere, list), list);
        break;
    }
    }
}

} // namespace HostileLists
