#pragma once

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <utility>

// Writes catalog JSON by hand, so that a test controls every byte (numbers such as 1.0 or
// 9223372036854775808 must reach the reader exactly as written).
namespace CatalogJsonText {

// Key and raw JSON value text. An empty value leaves the key out.
using Fields = QList<std::pair<QByteArray, QByteArray>>;

inline QByteArray object(const Fields& fields) {
    QByteArrayList members;
    for (const auto& [key, value] : fields) {
        if (!value.isEmpty()) {
            members.append("\"" + key + "\":" + value);
        }
    }
    return '{' + members.join(',') + '}';
}

// `base` with the fields of `changes` replaced or added, in the order of `base`.
inline Fields changed(Fields base, const Fields& changes) {
    for (const auto& change : changes) {
        auto found = std::find_if(base.begin(), base.end(),
                                  [&](const auto& field) { return field.first == change.first; });
        if (found != base.end()) {
            found->second = change.second;
        } else {
            base.append(change);
        }
    }
    return base;
}

inline QByteArray file(const Fields& changes = {}) {
    return object(changed({{"url", "\"https://downloads.example.com/a.zip\""},
                           {"sha256", R"("ab12")"},
                           {"size", "1024"}},
                          changes));
}

// A valid app item with the given id, changed as asked.
inline QByteArray product(const QByteArray& id, const Fields& changes = {}) {
    return object(changed({{"id", "\"" + id + "\""},
                           {"name", R"("Product )" + id + "\""},
                           {"kind", R"("app")"},
                           {"summary", R"("A product.")"},
                           {"version", R"("1.2.3")"},
                           {"build", "42"},
                           {"file", file()}},
                          changes));
}

inline QByteArray coming(const QByteArray& id, const Fields& changes = {}) {
    return object(changed({{"id", "\"" + id + "\""},
                           {"name", R"("Soon )" + id + "\""},
                           {"summary", R"("Later.")"},
                           {"when", R"("Autumn")"}},
                          changes));
}

inline QByteArray array(const QByteArrayList& elements) {
    return '[' + elements.join(',') + ']';
}

inline QByteArray document(const QByteArrayList& products, const Fields& extra = {}) {
    return object(changed({{"products", array(products)}}, extra));
}

} // namespace CatalogJsonText
