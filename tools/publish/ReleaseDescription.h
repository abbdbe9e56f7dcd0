#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <catalog/Catalog.h>
#include <cstdint>
#include <optional>

// A release description turned into catalog text: the description's JSON with every item's
// "file" (an archive's file name in the releases folder) replaced by the archive's address,
// SHA-256 and size. Member order and unknown keys are kept as the maker wrote them.
struct FilledCatalog {
    QByteArray json;
    // Every item with an archive (the program's own entry, products, expansions at any
    // depth), read back as the program reads it, each with the path of its archive.
    struct Release {
        CatalogItem item;
        QString zip;
    };
    QList<Release> releases;
    QStringList problems;
};

namespace ReleaseDescription {

// When the catalog was published and when it stops being good, in seconds since 1970 UTC.
struct Stamps {
    std::int64_t published = 0;
    std::optional<std::int64_t> expires;
};

// Reads the description bytes and fills it in, with the stamps as the first top-level keys
// (any the description carries are replaced). Problems (bad JSON, a missing archive, an item
// the program would drop as malformed) are collected rather than thrown.
FilledCatalog fill(const QByteArray& description, const QString& releases, const QString& baseURL,
                   const Stamps& stamps);

} // namespace ReleaseDescription
