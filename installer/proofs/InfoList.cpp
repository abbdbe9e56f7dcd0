/*
 * Turns a property list into a table of its top-level texts. A file's bytes pass the limits check
 * before the parser sees them, and the parsed tree is then walked once, copying string values into
 * the table. The tree is freed on return, so lookups use only the copies.
 */
#include "InfoList.h"

#include "InfoListBytes.h"

#include <QFile>
#include <cstdlib>
#include <memory>
#include <plist/plist.h>

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

// The library hands out an allocated copy of the text, which is freed here once converted. `raw`
// starts as null so that a node yielding no text gives an empty string.
QString stringValue(plist_t node) {
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    const std::unique_ptr<char, MallocDeleter> owned(raw);
    return raw ? QString::fromUtf8(raw) : QString();
}

} // namespace

std::optional<InfoList> InfoList::read(const QString& file) {
    const std::optional<std::string> bytes =
        InfoListBytes::readFile(QFile::encodeName(file).constData());
    if (!bytes) {
        return std::nullopt;
    }
    return fromBytes(QByteArray::fromStdString(*bytes));
}

std::optional<InfoList> InfoList::fromBytes(const QByteArray& bytes) {
    // The parser recurses and copies shared values: what it is given must be within limits.
    if (!InfoListBytes::isWithinLimits(std::string_view(bytes.constData(), bytes.size()))) {
        return std::nullopt;
    }
    plist_t parsed = nullptr;
    // This version of the library reports failure only by leaving the output empty.
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &parsed);
    const PlistNode root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return std::nullopt;
    }

    // From here the list counts as read: a dictionary without texts gives an empty table, not an
    // absent list.
    InfoList info;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root.get(), &iterator);
    const std::unique_ptr<void, MallocDeleter> ownedIterator(iterator);
    if (!iterator) {
        return info;
    }
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        // The key is a fresh copy that must be freed each round, while the value still belongs to
        // `root` and must not be. A null value marks the end.
        plist_dict_next_item(root.get(), iterator, &rawKey, &value);
        const std::unique_ptr<char, MallocDeleter> key(rawKey);
        if (!value) {
            break;
        }
        if (key && plist_get_node_type(value) == PLIST_STRING) {
            info.m_texts.insert(QString::fromUtf8(key.get()), stringValue(value));
        }
    }
    return info;
}

std::optional<QString> InfoList::text(const QString& key) const {
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd()) {
        return std::nullopt;
    }
    return *found;
}
