#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>

// Changes a test makes to a release description, as the maker would by hand.
namespace DescriptionEdit {

using Edit = std::function<void(QJsonObject&)>;

// Rewrites the description file `file` with `edit` made to its object.
void apply(const QString& file, const Edit& edit);

// Sets `key` of the description's product number `index` to `value`.
Edit productField(int index, const QString& key, const QJsonValue& value);

// Sets `key` of the program's own entry ("ostrel") to `value`.
Edit ownField(const QString& key, const QJsonValue& value);

} // namespace DescriptionEdit
