#include "Publisher.h"

#include "ReleaseCheck.h"
#include "ReleaseDescription.h"
#include "ReleaseOwnBundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <catalog/Base64.h>
#include <catalog/Catalog.h>
#include <catalog/CatalogError.h>
#include <catalog/Ed25519SigningKey.h>

namespace {

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Writes both files beside each other, so that a failure half way leaves neither: the new
// signature next to an old catalog (or the reverse) would be refused by every program.
bool writePair(const QString& catalogFile, const QByteArray& catalog, const QString& signatureFile,
               const QByteArray& signature) {
    const QString catalogNew = catalogFile + QStringLiteral(".new");
    const QString signatureNew = signatureFile + QStringLiteral(".new");
    const auto discard = [&] {
        QFile::remove(catalogNew);
        QFile::remove(signatureNew);
        return false;
    };
    if (!writeFile(catalogNew, catalog) || !writeFile(signatureNew, signature)) {
        return discard();
    }
    QFile::remove(catalogFile);
    QFile::remove(signatureFile);
    if (!QFile::rename(catalogNew, catalogFile) || !QFile::rename(signatureNew, signatureFile)) {
        QFile::remove(catalogFile);
        return discard();
    }
    return true;
}

// The "published" of the catalog already in the folder, if it has one that reads.
std::optional<std::int64_t> publishedBefore(const QString& catalogFile) {
    const std::optional<QByteArray> json = readFile(catalogFile);
    if (!json) {
        return std::nullopt;
    }
    try {
        return Catalog::read(*json).published;
    } catch (const CatalogReadError&) {
        return std::nullopt;
    }
}

PublishResult refuse(QStringList problems) {
    PublishResult result;
    result.problems = std::move(problems);
    return result;
}

} // namespace

PublishResult Publisher::publish(const PublishRequest& request) {
    const std::optional<QByteArray> pem = readFile(request.privateKey);
    const auto key = pem ? Ed25519SigningKey::fromPem(*pem) : std::nullopt;
    if (!key) {
        return refuse({QStringLiteral("%1 holds no Ed25519 private key").arg(request.privateKey)});
    }
    const std::optional<QByteArray> description = readFile(request.description);
    if (!description) {
        return refuse({QStringLiteral("cannot read %1").arg(request.description)});
    }
    if (!QFileInfo(request.releases).isDir()) {
        return refuse({QStringLiteral("%1 is not a folder").arg(request.releases)});
    }

    const QDir folder(request.releases);
    ReleaseDescription::Stamps stamps;
    stamps.published = request.publishedAt.value_or(QDateTime::currentSecsSinceEpoch());
    if (request.expiresInDays) {
        if (*request.expiresInDays < 1 || *request.expiresInDays > Publisher::longestExpiry) {
            return refuse(
                {QStringLiteral("the expiry must be 1 to %1 days").arg(Publisher::longestExpiry)});
        }
        stamps.expires = stamps.published + std::int64_t(*request.expiresInDays) * 24 * 60 * 60;
    }
    const std::optional<std::int64_t> before =
        publishedBefore(folder.filePath(QStringLiteral("catalog.json")));
    if (before && stamps.published <= *before) {
        return refuse({QStringLiteral("the catalog in %1 was published at %2, not before this one "
                                      "(%3); programs that have seen it would refuse this one")
                           .arg(request.releases)
                           .arg(*before)
                           .arg(stamps.published)});
    }

    FilledCatalog filled =
        ReleaseDescription::fill(*description, request.releases, request.baseURL, stamps);
    QStringList problems = filled.problems;
    problems << ReleaseOwnBundle::problems(filled.json);
    Installer installer;
    installer.anchor = request.anchorPEM;
    for (const FilledCatalog::Release& release : filled.releases) {
        problems << (release.item.kind == CatalogItem::Kind::app
                         ? ReleaseCheck::app(release.item, release.zip, installer)
                         : ReleaseCheck::pack(release.item, release.zip));
    }
    if (!problems.isEmpty()) {
        return refuse(problems);
    }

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
    result.signatureFile = folder.filePath(QStringLiteral("catalog.sig"));
    result.publicKey = publicKey;
    if (!writePair(result.catalogFile, filled.json, result.signatureFile, signature)) {
        return refuse({QStringLiteral("cannot write the catalog into %1").arg(request.releases)});
    }
    return result;
}
