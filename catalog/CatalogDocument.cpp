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

// Thrown while reading one element, saying what is wrong with it; the lenient list that
// holds it catches it.
struct Malformed {
    QString why;
};
struct TooDeep {};

QString quoted(std::string_view key) {
    return u'"' + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + u'"';
}

// Runs `read`, naming `key` before what it finds wrong, for values inside values.
template <typename Read> auto inside(std::string_view key, Read read) {
    try {
        return read();
    } catch (const Malformed& malformed) {
        throw Malformed{quoted(key) + QStringLiteral(": ") + malformed.why};
    }
}

// Where the reader is in the document, and where it tells what it leaves out (none: it
// only reads).
struct Reading {
    QList<CatalogDocument::Dropped>* dropped = nullptr;

    void drop(const QString& where, const Malformed& malformed) const {
        if (dropped) {
            dropped->append({where, malformed.why});
        }
    }
};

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
        throw Malformed{quoted(key) + QStringLiteral(" is missing")};
    }
    return *value;
}

QString text(const Json& value, std::string_view key) {
    if (!value.is_string()) {
        throw Malformed{quoted(key) + QStringLiteral(" is not text")};
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

QString requiredText(const Json& object, std::string_view key) {
    return text(required(object, key), key);
}

std::optional<QString> optionalText(const Json& object, std::string_view key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        return std::nullopt;
    }
    return text(*value, key);
}

// Only an integer token within the signed 64-bit range: 1.0, 1e3, 9223372036854775808 and
// "7" are all refused.
std::int64_t requiredInteger(const Json& object, std::string_view key) {
    const Json& value = required(object, key);
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw Malformed{quoted(key) + QStringLiteral(" is too large a number")};
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number()) {
        throw Malformed{quoted(key) +
                        QStringLiteral(" is not a whole number written without a fraction or "
                                       "an exponent")};
    }
    throw Malformed{quoted(key) + QStringLiteral(" is not a number (a number in quotes is text)")};
}

// The publication times: an integer token in range, or a whole number written with a fraction
// or an exponent (1.797e9, as a maker's script may write it), reads as that number; anything
// else is absent. An "expires" misread as absent would keep a list good for ever.
std::optional<std::int64_t> stamp(const Json& object, std::string_view key,
                                  const Reading& reading) {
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
        reading.drop(QStringLiteral("the top level"),
                     Malformed{quoted(key) + QStringLiteral(" is not a whole number")});
        return std::nullopt;
    }
    try {
        return requiredInteger(object, key);
    } catch (const Malformed& malformed) {
        reading.drop(QStringLiteral("the top level"), malformed);
        return std::nullopt;
    }
}

const Json& object(const Json& value) {
    if (!value.is_object()) {
        throw Malformed{QStringLiteral("it is not an object")};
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
        throw Malformed{quoted(key) + QStringLiteral(" is not a list")};
    }
    QList<AppPart> parts;
    for (std::size_t index = 0; index < value->size(); ++index) {
        parts.append(inside(key, [&] {
            try {
                return readAppPart((*value)[index]);
            } catch (const Malformed& malformed) {
                throw Malformed{QStringLiteral("entry %1: ").arg(index + 1) + malformed.why};
            }
        }));
    }
    return parts;
}

// How an element of a list is named where the reader tells what it left out: its "id"
// when it has one as text, else its place in the list.
QString nameOf(const Json& element, const QString& kind, std::size_t index) {
    if (element.is_object()) {
        const auto id = element.find("id");
        if (id != element.end() && id->is_string()) {
            return QStringLiteral("%1 \"%2\"")
                .arg(kind, QString::fromStdString(id->get<std::string>()));
        }
    }
    return QStringLiteral("%1 %2").arg(kind).arg(index + 1);
}

// Lenient: elements that fail to read are left out, the others keep their order.
template <typename Record>
QList<Record> lenientList(const Json& array, const QString& kind,
                          Record (*readElement)(const Json&, const QString&, const Reading&),
                          const QString& within, const Reading& reading) {
    QList<Record> records;
    for (std::size_t index = 0; index < array.size(); ++index) {
        // The name only goes into a report, so a read that collects none does not make it.
        const QString where =
            reading.dropped ? within + nameOf(array[index], kind, index) : QString();
        try {
            records.append(readElement(array[index], where, reading));
        } catch (const Malformed& malformed) {
            reading.drop(where, malformed);
        }
    }
    return records;
}

CatalogItem::Kind readKind(const QString& kind) {
    if (kind == u"app") {
        return CatalogItem::Kind::app;
    }
    if (kind == u"pack") {
        return CatalogItem::Kind::pack;
    }
    throw Malformed{QStringLiteral("\"kind\" is neither \"app\" nor \"pack\"")};
}

CatalogItem readItem(const Json& value, const QString& where, const Reading& reading);

std::optional<QList<CatalogItem>> optionalExpansions(const Json& item, const QString& where,
                                                     const Reading& reading) {
    const Json* value = valueOf(item, "expansions");
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_array()) {
        throw Malformed{QStringLiteral("\"expansions\" is not a list")};
    }
    return lenientList(*value, QStringLiteral("expansion"), &readItem, where + QStringLiteral(", "),
                       reading);
}

CatalogItem readItem(const Json& value, const QString& where, const Reading& reading) {
    const Json& item = object(value);
    CatalogItem record;
    record.id = requiredText(item, "id");
    record.name = requiredText(item, "name");
    record.kind = readKind(text(required(item, "kind"), "kind"));
    record.summary = requiredText(item, "summary");
    record.version = requiredText(item, "version");
    record.build = requiredInteger(item, "build");
    record.shape = optionalText(item, "shape");
    record.afterInstall = optionalText(item, "afterInstall");
    record.file = inside("file", [&] { return readFileRef(required(item, "file")); });
    record.appName = optionalText(item, "appName");
    record.bundleID = optionalText(item, "bundleID");
    record.folder = optionalText(item, "folder");
    record.expansions = optionalExpansions(item, where, reading);
    record.parts = optionalAppParts(item, "parts");
    record.replaces = optionalAppParts(item, "replaces");
    return record;
}

ComingItem readComingItem(const Json& value, const QString&, const Reading&) {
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

namespace {

Catalog readDocument(const QByteArray& json, const Reading& reading) {
    const Json document = parse(json);
    if (!document.is_object()) {
        throw CatalogReadError(QStringLiteral("the document's top level is not an object"));
    }
    const auto products = document.find("products");
    if (products == document.end() || !products->is_array()) {
        throw CatalogReadError(QStringLiteral("the document has no \"products\" array"));
    }

    Catalog catalog;
    catalog.products =
        lenientList(*products, QStringLiteral("product"), &readItem, QString(), reading);
    // The program's own entry and the announcements are extras: when malformed they are
    // simply absent, and the products still load.
    if (const Json* ostrel = valueOf(document, "ostrel")) {
        const QString where = QStringLiteral("the program's own entry (\"ostrel\")");
        try {
            catalog.ostrel = readItem(*ostrel, where, reading);
        } catch (const Malformed& malformed) {
            reading.drop(where, malformed);
        }
    }
    if (const Json* coming = valueOf(document, "coming"); coming && coming->is_array()) {
        catalog.coming = lenientList(*coming, QStringLiteral("announcement"), &readComingItem,
                                     QString(), reading);
    } else if (coming) {
        reading.drop(QStringLiteral("the announcements (\"coming\")"),
                     Malformed{QStringLiteral("\"coming\" is not a list")});
    }
    catalog.published = stamp(document, "published", reading);
    catalog.expires = stamp(document, "expires", reading);
    return catalog;
}

} // namespace

namespace CatalogDocument {

Catalog read(const QByteArray& json) {
    return readDocument(json, Reading{});
}

Catalog read(const QByteArray& json, QList<Dropped>& dropped) {
    return readDocument(json, Reading{&dropped});
}

} // namespace CatalogDocument
