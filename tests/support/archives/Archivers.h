#pragma once

#include <QList>
#include <QString>

// Zips a folder the ways makers' archivers do, by running the archivers themselves: Info-ZIP's
// zip, bsdtar and Python's zipfile (through shaped_zip.py beside this file).
namespace Archivers {

enum class Shape {
    // zip -r -y: links kept as links, names as the file system gives them, no UTF-8 flag.
    infoZip,
    // bsdtar --format zip.
    bsdtar,
    // Python's zipfile: the UTF-8 flag on every non-ASCII name.
    pythonUtf8,
    // Names without the UTF-8 flag but with Info-ZIP's Unicode path field.
    pythonUnicodePathField,
    // Sizes in data descriptors behind the data, as a writer that cannot seek leaves them.
    pythonDataDescriptors,
    // Zip64 headers on every file.
    pythonZip64,
    // An AppleDouble "._name" beside every file and folder.
    pythonAppleDoubleBeside,
    // AppleDouble files under a "__MACOSX" folder.
    pythonMacosxFolder,
};

// Zips the entries of `folder` (each top-level entry and everything below it, named relative
// to `folder`) into `zipPath`. False, with the archiver's complaint printed, when it failed.
bool zip(Shape shape, const QString& folder, const QString& zipPath);

// The extended attribute and its value each AppleDouble file of the Python shapes carries.
inline constexpr char appleDoubleAttribute[] = "com.velkaro.origin";
inline constexpr char appleDoubleValue[] = "made by the maker";

} // namespace Archivers
