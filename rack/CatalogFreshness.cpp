#include "CatalogFreshness.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const auto publishedKey = QStringLiteral("published");

} // namespace

namespace CatalogFreshness {

QString statePath(const QString& support) {
    return QDir(support).filePath(QStringLiteral("catalog-published.json"));
}

std::optional<std::int64_t> highestAccepted(const QString& support) {
    QFile file(statePath(support));
    // The file is a few bytes; anything much larger is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096) {
        return std::nullopt;
    }
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(publishedKey);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // Written by us as an integer; a value with a fraction or out of range is not ours.
    const double number = value.toDouble();
    const auto integer = value.toInteger();
    if (static_cast<double>(integer) != number) {
        return std::nullopt;
    }
    return integer;
}

bool isAcceptable(const Catalog& catalog, std::optional<std::int64_t> highest, std::int64_t now) {
    if (catalog.expires && now >= *catalog.expires) {
        return false;
    }
    if (highest && (!catalog.published || *catalog.published < *highest)) {
        return false;
    }
    return true;
}

bool remember(const QString& support, std::int64_t published) {
    if (!QDir().mkpath(support)) {
        return false;
    }
    QSaveFile file(statePath(support));
    const QByteArray json =
        QJsonDocument(QJsonObject{{publishedKey, static_cast<qint64>(published)}})
            .toJson(QJsonDocument::Compact);
    return file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit();
}

} // namespace CatalogFreshness
