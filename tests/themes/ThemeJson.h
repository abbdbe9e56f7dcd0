#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <themes/OstrelTheme.h>

// Writes themes in the document format, so tests can start from a valid document and
// break exactly one thing in it.
QJsonObject themeJson(const OstrelTheme& theme);
QJsonObject documentJson(const QString& defaultID, const QList<OstrelTheme>& themes);

// `root` with the value at `path` ("themes", "0", "backdrop", ...) replaced, or removed
// when `value` is undefined.
QJsonValue replacedAt(const QJsonValue& root, QStringList path, const QJsonValue& value);

// A theme whose every colour text differs, so a key read into the wrong field shows.
OstrelTheme distinctTheme(const QString& id, const QString& collection);
