/*
 * Reads a JSON description from disk, lets a callback change the object in memory and writes it
 * back, with two factories that build such callbacks for nested entries.
 */
#include "DescriptionEdit.h"

#include <BundleFixture.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <TestFiles.h>

namespace DescriptionEdit {

void apply(const QString& file, const Edit& edit) {
    QJsonObject document = QJsonDocument::fromJson(TestFiles::contents(file)).object();
    edit(document);
    BundleFixture::writeFile(file, QJsonDocument(document).toJson());
}

Edit productField(int index, const QString& key, const QJsonValue& value) {
    return [=](QJsonObject& description) {
        // Qt's JSON containers are values: toArray() and toObject() hand out copies, so each
        // changed level has to be put back into its parent.
        QJsonArray products = description[QStringLiteral("products")].toArray();
        QJsonObject product = products[index].toObject();
        product[key] = value;
        products[index] = product;
        description[QStringLiteral("products")] = products;
    };
}

Edit ownField(const QString& key, const QJsonValue& value) {
    return [=](QJsonObject& description) {
        QJsonObject own = description[QStringLiteral("ostrel")].toObject();
        own[key] = value;
        description[QStringLiteral("ostrel")] = own;
    };
}

} // namespace DescriptionEdit
