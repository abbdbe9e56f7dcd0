// Reading the install records of packs. A file that is missing, unreadable, not JSON, or
// holds any malformed record counts as empty: a half-trusted record must not make a pack
// look installed at some version.
#include "Installer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<Installer::Record> recordFrom(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue build = object.value(QLatin1String("build"));
    if (!version.isString() || !build.isDouble()) {
        return std::nullopt;
    }
    // toInteger answers its fallback for fractions and values beyond 64 bits; two different
    // fallbacks can only both come back when the number is not a whole 64-bit integer.
    const qint64 number = build.toInteger(0);
    if (number != build.toInteger(1)) {
        return std::nullopt;
    }
    return Installer::Record{.version = version.toString(), .build = number};
}

} // namespace

Installer::Records Installer::records() const {
    QFile file(QDir(places.support).filePath(QStringLiteral("installed.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return {};
    }
    const QJsonObject top = document.object();
    Records result;
    for (auto member = top.begin(); member != top.end(); ++member) {
        const std::optional<Record> record = recordFrom(member.value());
        if (!record) {
            return {};
        }
        result.insert(member.key(), *record);
    }
    return result;
}
