/*
 * Publishes a release folder as a signed catalog. The key, description, stamps and the names to be
 * replaced are tested first, each failure ending the run at once. Then the description is filled
 * in and every archive checked, with those problems gathered into one list. Only when that list is
 * empty is the JSON signed, verified with the program's own reader and written together with its
 * signature. The signature covers the exact bytes of the filled JSON, so those bytes must not
 * change between signing and writing.
 */
#include "Publisher.h"

#include "ReleaseCheck.h"
#include "ReleaseDescription.h"
#include "ReleaseOwnBundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <catalog/Base64.h>
#include <catalog/Catalog.h>
#include <catalog/CatalogError.h>
#include <catalog/Ed25519SigningKey.h>
#include <platform/files/BoundedFileBytes.h>
#include <platform/files/ReplacedFile.h>

namespace {

// Both files are replaced together, never written through a link at their names: the new
// signature beside an old catalog (or the reverse) would be refused by every program.
bool writePair(const QString& catalogFile, const QByteArray& catalog, const QString& signatureFile,
               const QByteArray& signature) {
    // The encoded names need variables of their own: the list below keeps only pointers into them,
    // which must stay valid until writeTogether returns.
    const QByteArray catalogName = QFile::encodeName(catalogFile);
    const QByteArray signatureName = QFile::encodeName(signatureFile);
    return ReplacedFile::writeTogether(
        {{catalogName.constData(), std::string_view(catalog.constData(), catalog.size())},
         {signatureName.constData(), std::string_view(signature.constData(), signature.size())}});
}

// What the folder's current catalog says about the next "published".
struct Before {
    // The "published" of the catalog already in the folder, if it has one that reads.
    std::optional<std::int64_t> published;
    // Why the folder's "catalog.json" cannot be read or replaced, if it cannot.
    std::optional<QString> problem;
};

// Tells three cases apart: a stamp to compare with, no stamp at all (no catalog, or one that does
// not parse), and a problem that must stop publishing. The first two let the caller go on.
Before publishedBefore(const QString& catalogFile) {
    const BoundedFile::Contents contents =
        BoundedFile::read(QFile::encodeName(catalogFile).constData(), BoundedFile::Kind::catalog);
    switch (contents.refusal) {
    case BoundedFile::Refusal::none:
        break;
    case BoundedFile::Refusal::missing:
        return {};
    case BoundedFile::Refusal::notAFile:
        return {std::nullopt,
                QStringLiteral("%1 is not a regular file (a link, folder or pipe); move it away")
                    .arg(catalogFile)};
    case BoundedFile::Refusal::tooLarge:
        return {std::nullopt,
                QStringLiteral("%1 is larger than any catalog the program reads; move it away")
                    .arg(catalogFile)};
    case BoundedFile::Refusal::unreadable:
        return {std::nullopt, QStringLiteral("cannot read %1").arg(catalogFile)};
    }
    try {
        return {Catalog::read(QByteArray::fromStdString(contents.bytes)).published, std::nullopt};
    } catch (const CatalogReadError&) {
        // A file that does not parse as a catalog has no stamp to hold the next one back, so it
        // may be replaced like a missing one.
        return {};
    }
}

QString utc(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// Why "published" cannot be `published` beside a catalog published at `before`, judged by
// this computer's clock `now`; none when it can.
std::optional<QString> stampProblem(std::int64_t published, std::optional<std::int64_t> before,
                                    std::int64_t now) {
    // With `now` at 1000000, a stamp of 1000300 still passes and 1000301 is refused, since
    // furthestAhead is 300 seconds.
    if (published > now + Publisher::furthestAhead) {
        return QStringLiteral("the stamp %1 is ahead of this computer's clock (%2); programs "
                              "would refuse every catalog published before it")
            .arg(utc(published), utc(now));
    }
    // A stamp further ahead than programs ever keep was never kept by one: it blocks nothing.
    if (!before || *before > now + Publisher::furthestKeptAhead || published > *before) {
        // Equal stamps do not get here: the new one must be strictly later. With `now` at 1000000,
        // an old stamp of 1086401 is past the 86400 seconds of furthestKeptAhead and is ignored,
        // while 1086400 still counts.
        return std::nullopt;
    }
    // Here the old stamp is at or after the new one. If it also lies in the future, the maker can
    // only wait, so the message names the time; otherwise a later stamp is enough.
    if (*before > now) {
        return QStringLiteral("the catalog in the folder is stamped %1, ahead of this computer's "
                              "clock (%2); programs that have seen it refuse anything older, so "
                              "publish again after %1")
            .arg(utc(*before), utc(now));
    }
    return QStringLiteral("the catalog in the folder was published at %1, not before this one "
                          "(%2); programs that have seen it would refuse this one")
        .arg(utc(*before), utc(published));
}

// Leaves the file names and public key empty, so a refused result never looks like a published
// one.
PublishResult refuse(QStringList problems) {
    PublishResult result;
    result.problems = std::move(problems);
    return result;
}

} // namespace

PublishResult Publisher::publish(const PublishRequest& request) {
    const std::optional<QByteArray> pem =
        BoundedFile::bytesOf(request.privateKey, BoundedFile::Kind::key);
    // An unreadable file and a file without a usable key end in the same message, because both
    // leave `key` empty.
    const auto key = pem ? Ed25519SigningKey::fromPem(*pem) : std::nullopt;
    if (!key) {
        return refuse({QStringLiteral("%1 holds no Ed25519 private key").arg(request.privateKey)});
    }
    const std::optional<QByteArray> description =
        BoundedFile::bytesOf(request.description, BoundedFile::Kind::description);
    if (!description) {
        return refuse({QStringLiteral("cannot read %1").arg(request.description)});
    }
    if (!QFileInfo(request.releases).isDir()) {
        return refuse({QStringLiteral("%1 is not a folder").arg(request.releases)});
    }

    const QDir folder(request.releases);
    // Read once and reused, so the default stamp and the checks on it share one clock value; a
    // stamp left to default can therefore never count as ahead.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    ReleaseDescription::Stamps stamps;
    stamps.published = request.publishedAt.value_or(now);
    if (request.expiresInDays) {
        if (*request.expiresInDays < 1 || *request.expiresInDays > Publisher::longestExpiry) {
            return refuse(
                {QStringLiteral("the expiry must be 1 to %1 days").arg(Publisher::longestExpiry)});
        }
        // Widened before multiplying: the longest expiry, 36500 days, is 3153600000 seconds, more
        // than a 32-bit int holds. The expiry counts from the stamp, not from the clock.
        stamps.expires = stamps.published + std::int64_t(*request.expiresInDays) * 24 * 60 * 60;
    }
    const Before before = publishedBefore(folder.filePath(QStringLiteral("catalog.json")));
    if (before.problem) {
        return refuse({*before.problem});
    }
    if (const auto problem = stampProblem(stamps.published, before.published, now)) {
        return refuse({*problem});
    }
    // The signature's name must be free to replace as well.
    const QString signatureFile = folder.filePath(QStringLiteral("catalog.sig"));
    // Only a name that is not a regular file stops publishing. A missing, oversized or unreadable
    // old signature passes, because its content is not used.
    if (const BoundedFile::Contents old = BoundedFile::read(
            QFile::encodeName(signatureFile).constData(), BoundedFile::Kind::catalogSignature);
        old.refusal == BoundedFile::Refusal::notAFile) {
        return refuse({QStringLiteral("%1 is not a regular file (a link, folder or pipe); move "
                                      "it away")
                           .arg(signatureFile)});
    }

    FilledCatalog filled =
        ReleaseDescription::fill(*description, request.releases, request.baseURL, stamps);
    // From here problems are collected instead of returned one by one, so the maker sees all of
    // them in a single run. If filling gave up early, `filled.releases` is empty and the loop
    // below does nothing.
    QStringList problems = filled.problems;
    problems << ReleaseOwnBundle::problems(filled.json);
    Installer installer;
    // Makes the app checks use the root from the request. Packs are not given this installer;
    // ReleaseCheck::pack sets up its own.
    installer.codeCheck.anchor = request.anchorPEM;
    for (const FilledCatalog::Release& release : filled.releases) {
        problems << (release.item.kind == CatalogItem::Kind::app
                         ? ReleaseCheck::app(release.item, release.zip, installer)
                         : ReleaseCheck::pack(release.item, release.zip));
    }
    if (!problems.isEmpty()) {
        return refuse(problems);
    }

    // The newline belongs to the signature file's text and is included in the check below, so what
    // is verified is what gets written.
    const QByteArray signature = Base64::encode(key->sign(filled.json)) + '\n';
    const QString publicKey = QString::fromLatin1(Base64::encode(key->publicKey()));
    // The same check the program makes before it uses a catalog.
    try {
        Catalog::verified(filled.json, signature, publicKey);
    } catch (const CatalogError& error) {
        return refuse({error.errorDescription()});
    } catch (const CatalogReadError& error) {
        return refuse({QStringLiteral("the catalog cannot be read: %1").arg(error.detail())});
    }

    PublishResult result;
    result.catalogFile = folder.filePath(QStringLiteral("catalog.json"));
    result.signatureFile = signatureFile;
    result.publicKey = publicKey;
    // On failure the half-filled `result` is dropped for a fresh one, keeping the rule that
    // problems and file names never appear together.
    if (!writePair(result.catalogFile, filled.json, result.signatureFile, signature)) {
        return refuse({QStringLiteral("cannot write the catalog into %1").arg(request.releases)});
    }
    return result;
}
