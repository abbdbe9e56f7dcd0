/*
 * Builds the list of a bundle's content from disk, and turns that list into JSON and back. `of`
 * keeps a stack of open folders and hands each name to addEntry, which records files, links and
 * folders and pushes a folder to be walked next. One entry that fails a check ends the walk
 * without a manifest, so callers never get a partial list. `read` is equally strict, so a parsed
 * manifest can be compared with a walked one as a whole.
 */
#include "CodeManifest.h"

#include "Utf8.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Anyone but the owner could change such an entry after the check, or it would run with
// rights its caller does not have.
constexpr mode_t unsafeModes = S_ISUID | S_ISGID | S_IWGRP | S_IWOTH;

bool isUtf8(const char* bytes) {
    return isValidUtf8(std::string_view(bytes));
}

// The SHA-256 of the regular file `name` in `folder`, opened without following a link.
std::optional<QByteArray> sha256(int folder, const char* name) {
    // O_NONBLOCK keeps the open from hanging if a named pipe has taken the file's place since
    // addEntry looked at it.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    struct stat info {};
    // Checked again on the opened descriptor, because the name may lead to something else by now.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && context &&
              EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    std::vector<char> chunk(ok ? 1 << 20 : 0);
    while (ok) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Zero is the end of the file and the only good way out of the loop; a negative count
            // is a read error.
            ok = got == 0;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), chunk.data(), std::size_t(got)) == 1;
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // `ok` is tested first, since the context may be null or not set up when it is false.
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(digest), qsizetype(length)).toHex();
}

std::optional<QByteArray> linkTarget(int folder, const char* name, const struct stat& info) {
    // The spare byte shows whether the target grew: "Versions/A" has size 10 and a buffer of 11,
    // so a result of 10 is whole and 11 is refused. PATH_MAX serves file systems that report size
    // 0 for links.
    QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlinkat(folder, name, target.data(), std::size_t(target.size()));
    // A target as long as the buffer may have been cut short: it changed since it was looked at.
    if (length < 0 || length >= target.size()) {
        return std::nullopt;
    }
    target.truncate(length);
    return target;
}

// One folder being listed, and its path relative to the bundle with a trailing '/'.
struct Listing {
    // Not closed by a destructor: `of` closes it, either when the folder has been read or in its
    // final loop after a failure.
    DIR* folder = nullptr;
    // Empty for the bundle folder itself, so paths start with "Contents" and not with a slash.
    QByteArray prefix;
};

// Adds `name` in `listing` to the manifest, or false when the bundle cannot be trusted. A folder
// to walk next is pushed onto `listings`.
bool addEntry(CodeManifest& manifest, std::vector<Listing>& listings, const char* name,
              const QByteArray& signatureFolder) {
    // This reference ends with the push_back below, which may move the vector's storage; nothing
    // may use it after that.
    const Listing& listing = listings.back();
    const int folder = ::dirfd(listing.folder);
    if (!isUtf8(name)) {
        return false;
    }
    const QByteArray relative = listing.prefix + name;
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    // Links are handled before the mode test because Linux reports mode 0777 for them, which would
    // count as writable by others.
    if (S_ISLNK(info.st_mode)) {
        const std::optional<QByteArray> target = linkTarget(folder, name, info);
        if (!target || !isUtf8(target->constData())) {
            return false;
        }
        manifest.symlinks.insert(relative, *target);
        return true;
    }
    // For example 0755 passes, while 0775 fails on the group's write bit.
    if ((info.st_mode & unsafeModes) != 0) {
        return false;
    }
    if (S_ISREG(info.st_mode)) {
        const std::optional<QByteArray> digest = sha256(folder, name);
        if (!digest) {
            return false;
        }
        manifest.files.insert(relative, *digest);
        // One execute bit is enough, whether the owner's, the group's or that of others.
        if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) {
            manifest.executables.insert(relative);
        }
        return true;
    }
    if (!S_ISDIR(info.st_mode)) {
        return false;
    }
    // Compares the whole relative path, so only the bundle's own signature folder is left out;
    // that of a nested bundle has a longer path and is listed. The folder has already passed the
    // mode test.
    if (relative == signatureFolder) {
        return true;
    }
    manifest.folders.insert(relative);
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* opened = inner < 0 ? nullptr : ::fdopendir(inner);
    if (!opened) {
        // fdopendir takes over the descriptor only when it succeeds, so after a failure it must be
        // closed here.
        if (inner >= 0) {
            ::close(inner);
        }
        return false;
    }
    listings.push_back({opened, relative + '/'});
    return true;
}

std::optional<QByteArray> bytesOf(const QJsonValue& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    const QString text = value.toString();
    const QByteArray bytes = text.toUtf8();
    // A lone surrogate would come back as a replacement character: not the name it claims.
    if (QString::fromUtf8(bytes) != text) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QMap<QByteArray, QByteArray>> byteMap(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    QMap<QByteArray, QByteArray> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The key is wrapped as a JSON string, so names and values go through the same check.
        const std::optional<QByteArray> key = bytesOf(it.key());
        const std::optional<QByteArray> text = bytesOf(it.value());
        if (!key || !text) {
            return std::nullopt;
        }
        map.insert(*key, *text);
    }
    return map;
}

std::optional<std::set<QByteArray>> byteSet(const QJsonValue& value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    std::set<QByteArray> set;
    for (const QJsonValue entry : value.toArray()) {
        const std::optional<QByteArray> bytes = bytesOf(entry);
        // A repeated entry makes the list invalid instead of being merged silently.
        if (!bytes || !set.insert(*bytes).second) {
            return std::nullopt;
        }
    }
    return set;
}

QJsonObject jsonObject(const QMap<QByteArray, QByteArray>& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Names and targets were checked as UTF-8 when they entered the manifest, so the
        // conversion to text loses nothing.
        object.insert(QString::fromUtf8(it.key()), QString::fromUtf8(it.value()));
    }
    return object;
}

QJsonArray jsonArray(const std::set<QByteArray>& set) {
    QJsonArray array;
    // The set runs in byte order, so equal sets give equal arrays whatever order the folder was
    // read in.
    for (const QByteArray& entry : set) {
        array.append(QString::fromUtf8(entry));
    }
    return array;
}

} // namespace

std::optional<CodeManifest> CodeManifest::of(const QString& bundle,
                                             const QByteArray& signatureFolder) {
    // Opened without O_NOFOLLOW: the bundle path itself may be a link, and the rule against
    // following links applies to what lies below it.
    const int root =
        ::open(QFile::encodeName(bundle).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        return std::nullopt;
    }
    struct stat info {};
    DIR* rootListing = nullptr;
    // fdopendir comes last in the test, so on each failing path `root` is still a plain descriptor
    // to be closed here.
    if (::fstat(root, &info) != 0 || (info.st_mode & unsafeModes) != 0 ||
        !(rootListing = ::fdopendir(root))) {
        ::close(root);
        return std::nullopt;
    }
    // Walked with a stack of open folders rather than by recursion, every name taken from the
    // folder that was opened, so nothing is reached through a link.
    CodeManifest manifest;
    std::vector<Listing> listings{{rootListing, QByteArray()}};
    bool trusted = true;
    while (trusted && !listings.empty()) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(listings.back().folder);
        if (!entry) {
            trusted = errno == 0;
            ::closedir(listings.back().folder);
            // The parent folder is on top again, and its reading goes on where it stopped when
            // this folder was pushed.
            listings.pop_back();
        } else if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            trusted = addEntry(manifest, listings, entry->d_name, signatureFolder);
        }
    }
    // Has work only after a failure, when the folders above the failing entry are still open.
    for (const Listing& listing : listings) {
        ::closedir(listing.folder);
    }
    if (!trusted) {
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
    std::optional<QMap<QByteArray, QByteArray>> files = byteMap(object.value(u"files"));
    std::optional<std::set<QByteArray>> executables = byteSet(object.value(u"executables"));
    std::optional<std::set<QByteArray>> folders = byteSet(object.value(u"folders"));
    std::optional<QMap<QByteArray, QByteArray>> symlinks = byteMap(object.value(u"symlinks"));
    // A missing key gives an undefined value, which is neither object nor array, so all four parts
    // must be present even when empty. Other keys are ignored.
    if (!files || !executables || !folders || !symlinks) {
        return std::nullopt;
    }
    return CodeManifest{std::move(*files), std::move(*executables), std::move(*folders),
                        std::move(*symlinks)};
}

QByteArray CodeManifest::toJson() const {
    QJsonObject object;
    object.insert(u"files", jsonObject(files));
    object.insert(u"executables", jsonArray(executables));
    object.insert(u"folders", jsonArray(folders));
    object.insert(u"symlinks", jsonObject(symlinks));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
