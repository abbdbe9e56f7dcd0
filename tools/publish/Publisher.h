#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <ostrel/BuildSettings.h>

// What the maker hands over: a description of the release (the catalog without digests,
// sizes and addresses, naming each item's archive by its file name), the folder that holds
// the archives, the address that folder will be served from, and the catalog signing key.
struct PublishRequest {
    QString description;
    QString releases;
    QString baseURL;
    QString privateKey;
    // The code-signing root the app bundles must chain to: the one this build's program
    // trusts, so that what is published is what the program will install.
    QByteArray anchorPEM = QByteArray(BuildSettings::anchorCertificatePEM);
    // The catalog's "published", in seconds since 1970 UTC; none: now.
    std::optional<std::int64_t> publishedAt = std::nullopt;
    // How many days the catalog stays good ("expires"); none: it never expires.
    std::optional<int> expiresInDays = std::nullopt;

    bool operator==(const PublishRequest&) const = default;
};

// The outcome: either the problems that stopped publishing (nothing was written), or the
// catalog and signature written into the releases folder.
struct PublishResult {
    QStringList problems;
    QString catalogFile;
    QString signatureFile;
    // The base64 public half of the key the catalog was signed with.
    QString publicKey;

    bool operator==(const PublishResult&) const = default;
};

namespace Publisher {

// The longest "expires-in" accepted, in days.
inline constexpr int longestExpiry = 36500;
// How far ahead of this computer's clock a "published" may be, in seconds: room for clocks
// a little apart, never for a wrong date.
inline constexpr std::int64_t furthestAhead = std::int64_t{5} * 60;
// How far ahead of its clock a program still keeps a "published" as the highest it accepted
// (rack/CatalogFreshness). A catalog in the folder stamped further ahead was kept by none, so
// it does not hold the next one back; one stamped less far ahead does, until that time.
inline constexpr std::int64_t furthestKeptAhead = std::int64_t{24} * 60 * 60;

// Fills in every archive's address, SHA-256 and size, checks every item reads as the program
// reads it and every archive holds what its item announces, stamps the catalog with
// "published" (and "expires" when asked), then replaces "catalog.json" and "catalog.sig" in
// the releases folder. Refuses, writing nothing, at any problem; when "published" would be
// more than `furthestAhead` past this computer's clock; and when it would not be later than
// that of the catalog already in the folder (programs that have seen the newer one would
// refuse it) unless that one lies more than `furthestKeptAhead` ahead. Nothing in the folder
// is read through a link or waited on: links and pipes are refused.
PublishResult publish(const PublishRequest& request);

} // namespace Publisher
