#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// One bundle of an app: where it lives relative to the applications folder, and the
// identifier its information list must carry.
struct AppPart {
    QString path;
    QString bundleID;

    bool operator==(const AppPart&) const = default;
};

// The archive to download for an item.
struct FileRef {
    QString url;
    QString sha256;
    std::int64_t size = 0;

    bool operator==(const FileRef&) const = default;
};

// One installable product (an app or a content pack), possibly with add-on expansions.
struct CatalogItem {
    enum class Kind { app, pack };

    QString id;
    QString name;
    Kind kind = Kind::app;
    QString summary;
    QString version;
    std::int64_t build = 0;
    std::optional<QString> shape;
    std::optional<QString> afterInstall;
    FileRef file;
    std::optional<QString> appName;
    std::optional<QString> bundleID;
    std::optional<QString> folder;
    std::optional<QList<CatalogItem>> expansions;
    std::optional<QList<AppPart>> parts;
    std::optional<QList<AppPart>> replaces;

    // The bundles that make up an app: `parts` when present (even empty), otherwise one
    // part named after `appName` or `name` + ".app".
    QList<AppPart> appParts() const;

    bool operator==(const CatalogItem&) const = default;
};

// An announced product, shown in a row of its own.
struct ComingItem {
    QString id;
    QString name;
    QString summary;
    QString when;
    std::optional<QString> shape;
    std::optional<QString> link;

    bool operator==(const ComingItem&) const = default;
};

// The signed product list.
struct Catalog {
    std::optional<CatalogItem> ostrel;
    QList<CatalogItem> products;
    std::optional<QList<ComingItem>> coming;
    // When the maker published this list, and when it stops being good, in seconds since
    // 1970 UTC. They let the program refuse an older list served again, or one kept from it
    // for too long. A whole number reads as itself however it is written (1.797e9); any
    // other value counts as absent.
    std::optional<std::int64_t> published;
    std::optional<std::int64_t> expires;

    bool operator==(const Catalog&) const = default;

    // Reads the document leniently: malformed products, expansions and announcements are
    // dropped; only an unusable top level (no "products" array) fails, with CatalogReadError.
    static Catalog read(const QByteArray& json);

    // Checks the detached Ed25519 signature over the exact bytes of `json` with the base64
    // public key, then reads the document. Throws CatalogError (any signature problem) or
    // CatalogReadError (a signed document that cannot be read).
    static Catalog verified(const QByteArray& json, const QByteArray& signature,
                            const QString& publicKey);
};
