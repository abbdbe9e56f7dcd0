#include <catalog/CatalogDocument.h>
#include <catalog/CatalogError.h>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

// The JSON reader is chosen for exact integers: it keeps an integer token apart from a
// number written with a fraction or an exponent, and an integer beyond 64 bits apart from
// one within, where Qt's reader folds 1.0 into 1 and -9223372036854775809 into the lowest
// 64-bit value.

namespace {

using Json = nlohmann::json;

// Thrown while reading one element; the lenient list that holds it catches it.
struct Malformed {};
struct TooDeep {};

const Json* valueOf(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const Json& required(const Json& object, std::string_view key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        throw Malformed();
    }
    return *value;
}

QString text(const Json& value) {
    if (!value.is_string()) {
        throw Malformed();
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

QString requiredText(const Json& object, std::string_view key) {
    return text(required(object, key));
}

std::optional<QString> optionalText(const Json& object, std::string_view key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        return std::nullopt;
    }
    return text(*value);
}

// Only an integer token within the signed 64-bit range: 1.0, 1e3, 9223372036854775808 and
// "7" are all refused.
std::int64_t requiredInteger(const Json& object, std::string_view key) {
    const Json& value = required(object, key);
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw Malformed();
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    throw Malformed();
}

// The publication times: an integer token in range, or a whole number written with a fraction
// or an exponent (1.797e9, as a maker's script may write it), reads as that number; anything
// else is absent. An "expires" misread as absent would keep a list good for ever.
std::optional<std::int64_t> stamp(const Json& object, std::string_view key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // 2^63 is exact as a double; every whole double below it fits 64 bits.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(number) && std::trunc(number) == number && number >= -limit &&
            number < limit) {
            return static_cast<std::int64_t>(number);
        }
        return std::nullopt;
    }
    try {
        return requiredInteger(object, key);
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

const Json& object(const Json& value) {
    if (!value.is_object()) {
        throw Malformed();
    }
    return value;
}

AppPart readAppPart(const Json& value) {
    const Json& part = object(value);
    return AppPart{requiredText(part, "path"), requiredText(part, "bundleID")};
}

FileRef readFileRef(const Json& value) {
    const Json& file = object(value);
    return FileRef{requiredText(file, "url"), requiredText(file, "sha256"),
                   requiredInteger(file, "size")};
}

// Strict: one malformed element makes the whole list, and so its item, malformed.
std::optional<QList<AppPart>> optionalAppParts(const Json& object, std::string_view key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_array()) {
        throw Malformed();
    }
    QList<AppPart> parts;
    for (const Json& element : *value) {
        parts.append(readAppPart(element));
    }
    return parts;
}

// Lenient: elements that fail to read are left out, the others keep their order.
template <typename Record>
QList<Record> lenientList(const Json& array, Record (*readElement)(const Json&)) {
    QList<Record> records;
    for (const Json& element : array) {
        try {
            records.append(readElement(element));
        } catch (const Malformed&) {
        }
    }
    return records;
}

CatalogItem::Kind readKind(const Json& value) {
    const QString kind = text(value);
    if (kind == u"app") {
        return CatalogItem::Kind::app;
    }
    if (kind == u"pack") {
        return CatalogItem::Kind::pack;
    }
    throw Malformed();
}

CatalogItem readItem(const Json& value);

std::optional<QList<CatalogItem>> optionalExpansions(const Json& item) {
    const Json* value = valueOf(item, "expansions");
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_array()) {
        throw Malformed();
    }
    return lenientList(*value, &readItem);
}

CatalogItem readItem(const Json& value) {
    const Json& item = object(value);
    CatalogItem record;
    record.id = requiredText(item, "id");
    record.name = requiredText(item, "name");
    record.kind = readKind(required(item, "kind"));
    record.summary = requiredText(item, "summary");
    record.version = requiredText(item, "version");
    record.build = requiredInteger(item, "build");
    record.shape = optionalText(item, "shape");
    record.afterInstall = optionalText(item, "afterInstall");
    record.file = readFileRef(required(item, "file"));
    record.appName = optionalText(item, "appName");
    record.bundleID = optionalText(item, "bundleID");
    record.folder = optionalText(item, "folder");
    record.expansions = optionalExpansions(item);
    record.parts = optionalAppParts(item, "parts");
    record.replaces = optionalAppParts(item, "replaces");
    return record;
}

ComingItem readComingItem(const Json& value) {
    const Json& item = object(value);
    return ComingItem{requiredText(item, "id"),      requiredText(item, "name"),
                      requiredText(item, "summary"), requiredText(item, "when"),
                      optionalText(item, "shape"),   optionalText(item, "link")};
}

Json parse(const QByteArray& json) {
    const Json::parser_callback_t refuseDeepNesting = [](int depth, Json::parse_event_t event,
                                                         Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= CatalogDocument::maximumDepth) {
            throw TooDeep();
        }
        return true;
    };
    try {
        return Json::parse(json.cbegin(), json.cend(), refuseDeepNesting);
    } catch (const TooDeep&) {
        throw CatalogReadError(QStringLiteral("the document is nested more than %1 levels deep")
                                   .arg(CatalogDocument::maximumDepth));
    } catch (const Json::exception& error) {
        throw CatalogReadError(QStringLiteral("the document is not valid JSON: ") +
                               QString::fromUtf8(error.what()));
    }
}

} // namespace

namespace CatalogDocument {

Catalog read(const QByteArray& json) {
    const Json document = parse(json);
    if (!document.is_object()) {
        throw CatalogReadError(QStringLiteral("the document's top level is not an object"));
    }
    const auto products = document.find("products");
    if (products == document.end() || !products->is_array()) {
        throw CatalogReadError(QStringLiteral("the document has no \"products\" array"));
    }

    Catalog catalog;
    catalog.products = lenientList(*products, &readItem);
    // The program's own entry and the announcements are extras: when malformed they are
    // simply absent, and the products still load.
    if (const Json* ostrel = valueOf(document, "ostrel")) {
        try {
            catalog.ostrel = readItem(*ostrel);
        } catch (const Malformed&) {
        }
    }
    if (const Json* coming = valueOf(document, "coming"); coming && coming->is_array()) {
        catalog.coming = lenientList(*coming, &readComingItem);
    }
    catalog.published = stamp(document, "published");
    catalog.expires = stamp(document, "expires");
    return catalog;
}

} // namespace CatalogDocument
