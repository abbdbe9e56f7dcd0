/*
 * Lists a bundle's content as two maps, digests of regular files and targets of symbolic links,
 * and turns that list into JSON and back. One entry walks the folder on disk, hashing as it goes;
 * the other parses stored bytes. Both yield the same type, so a fresh walk can be compared with a
 * stored list. A failure along either way gives up the whole result rather than returning part of
 * it.
 */
#include "CodeManifest.h"

#include "CodeSignatureLayout.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

QString fromNative(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.generic_string()));
}

std::optional<QString> sha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    std::vector<char> chunk(1 << 20);
    // The last, short read sets the stream's fail state but still delivers bytes, so they are
    // hashed before the loop tests the stream again. A file of 1,572,864 bytes comes as 1,048,576
    // and then 524,288; an empty file hashes no bytes and still gets a digest.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(context.get(), chunk.data(), got) != 1) {
            return std::nullopt;
        }
    }
    // Reaching the end also sets the fail bit, so only bad() tells a read error from a normal end.
    if (in.bad()) {
        return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return std::nullopt;
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

// A missing key arrives as an undefined value and is refused like any other non-object, while an
// empty object gives an empty map.
std::optional<QMap<QString, QString>> textMap(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            return std::nullopt;
        }
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QJsonObject jsonObject(const QMap<QString, QString>& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

} // namespace

std::optional<CodeManifest> CodeManifest::of(const QString& bundle) {
    const fs::path root(QFile::encodeName(bundle).toStdString());
    const fs::path signatureFolder = fs::path(CodeSignatureLayout::folder.data());
    CodeManifest manifest;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    if (error) {
        return std::nullopt;
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // entering its body; the check after the loop catches that error.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            return std::nullopt;
        }
        const fs::path relative = it->path().lexically_relative(root);
        const fs::file_status status = it->symlink_status(error);
        if (error) {
            return std::nullopt;
        }
        // Tested on the link's own status, so a link to a folder is recorded as a link, and one
        // whose target is gone is still accepted.
        if (fs::is_symlink(status)) {
            const fs::path target = fs::read_symlink(it->path(), error);
            if (error) {
                return std::nullopt;
            }
            manifest.symlinks.insert(fromNative(relative), fromNative(target));
        } else if (fs::is_directory(status)) {
            // The whole relative path is compared, so a signature folder deeper down, inside a
            // nested bundle, is still walked.
            if (relative == signatureFolder) {
                it.disable_recursion_pending();
            }
        } else if (fs::is_regular_file(status)) {
            const std::optional<QString> digest = sha256(it->path());
            if (!digest) {
                return std::nullopt;
            }
            manifest.files.insert(fromNative(relative), *digest);
        } else {
            return std::nullopt;
        }
    }
    if (error) {
        return std::nullopt;
    }
    return manifest;
}

std::optional<CodeManifest> CodeManifest::read(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    std::optional<QMap<QString, QString>> files = textMap(object.value(u"files"));
    std::optional<QMap<QString, QString>> symlinks = textMap(object.value(u"symlinks"));
    if (!files || !symlinks) {
        return std::nullopt;
    }
    return CodeManifest{std::move(*files), std::move(*symlinks)};
}

// QJsonObject keeps its keys sorted, so equal manifests give the same bytes.
QByteArray CodeManifest::toJson() const {
    QJsonObject object;
    object.insert(u"files", jsonObject(files));
    object.insert(u"symlinks", jsonObject(symlinks));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
