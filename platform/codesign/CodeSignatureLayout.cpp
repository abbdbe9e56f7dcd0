/*
 * Works out from the file system where a bundle's signature folder belongs and which entries
 * inside it are bundles themselves. Signing and checking both take these answers from here, so a
 * change to either one alters what gets signed and what gets accepted together.
 */
#include "CodeSignatureLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isRealFolder(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// The version a framework's "Versions/Current" link names: one plain component naming a
// real folder beside the link.
std::optional<QByteArray> currentVersion(const QByteArray& versions) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink((versions + "/Current").constData(), target, sizeof target);
    // readlink adds no terminator and cuts a long target silently, so a result that fills the
    // buffer is refused.
    if (length <= 0 || length >= ssize_t(sizeof target)) {
        return std::nullopt;
    }
    const QByteArray version(target, qsizetype(length));
    // A target "A" passes, while "../A" fails on the slash; "." and ".." are real folders and
    // would pass the last test.
    if (version.contains('/') || version == "." || version == ".." ||
        !isRealFolder(versions + '/' + version)) {
        return std::nullopt;
    }
    return version;
}

} // namespace

namespace CodeSignatureLayout {

std::optional<QByteArray> folderOf(const QString& bundle) {
    const QByteArray root = QFile::encodeName(bundle);
    if (isRealFolder(root + "/Contents")) {
        return QByteArrayLiteral("Contents/_CodeSignature");
    }
    // A link or plain file named Versions counts here too, so it is refused below instead of
    // passing for a shallow bundle.
    if (!exists(root + "/Versions")) {
        return QByteArrayLiteral("_CodeSignature");
    }
    if (!isRealFolder(root + "/Versions")) {
        return std::nullopt;
    }
    const std::optional<QByteArray> version = currentVersion(root + "/Versions");
    if (!version) {
        return std::nullopt;
    }
    return "Versions/" + *version + "/_CodeSignature";
}

QStringList nestedBundles(const QString& bundle) {
    const QDir::Filters everything =
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QStringList nested;
    const QDir plugIns(bundle + QStringLiteral("/Contents/PlugIns"));
    for (const QFileInfo& entry : plugIns.entryInfoList(everything, QDir::Name)) {
        // The name alone decides, so a plain file with this ending is listed too, and signing or
        // checking then fails on it.
        if (entry.fileName().endsWith(QLatin1String(".appex"))) {
            nested.append(entry.filePath());
        }
    }
    const QDir frameworks(bundle + QStringLiteral("/Contents/Frameworks"));
    for (const QFileInfo& entry : frameworks.entryInfoList(everything, QDir::Name)) {
        if (entry.isDir()) {
            nested.append(entry.filePath());
        }
    }
    return nested;
}

} // namespace CodeSignatureLayout
