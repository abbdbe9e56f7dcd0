#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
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

// Fills in every archive's address, SHA-256 and size, checks every item reads as the program
// reads it and every archive holds what its item announces, then writes "catalog.json" and
// "catalog.sig" into the releases folder. Refuses, writing nothing, at any problem.
PublishResult publish(const PublishRequest& request);

} // namespace Publisher
