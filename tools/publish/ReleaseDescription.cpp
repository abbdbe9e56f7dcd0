/*
 * Turns the maker's description into the finished catalog JSON and a list of the archives it
 * names. Each item's archive name is replaced in place by address, digest and size, then the item
 * is read back alone to see whether the program would accept it. Problems are added to the output
 * without stopping the remaining items, though a bad base address, a description that is not an
 * object or a missing product list ends the work at once. JSON may be produced even when there are
 * problems, so callers must look at the problems first.
 */
#include "ReleaseDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <installer/SystemError.h>
#include <installer/proofs/FileDigest.h>
#include <nlohmann/json.hpp>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Reads one value as the program reads it, by wrapping it in a document of its own.
Catalog readAlone(const char* key, const Json& value) {
    // The reader works on whole catalogs, so the wrapper has a "products" list even when another
    // key is tested. "products" and "coming" take the value as the one element of a list; any
    // other key, such as "ostrel", takes it directly.
    Json document = Json::object();
    document["products"] = Json::array();
    if (const std::string_view name(key); name == "products" || name == "coming") {
        document[key] = Json::array({value});
    } else {
        document[key] = value;
    }
    return Catalog::read(QByteArray::fromStdString(document.dump()));
}

// Edits the parsed description in place and reports through `m_out`, which it holds by reference,
// so the FilledCatalog must outlive it.
class Filler {
public:
    Filler(QString releases, QUrl base, FilledCatalog& out)
        : m_releases(std::move(releases)), m_base(std::move(base)), m_out(out) {}

    // Fills `node` and its expansions; `ownEntry` marks the program's own entry.
    void item(Json& node, const QString& where, bool ownEntry) {
        if (!node.is_object()) {
            problem(QStringLiteral("%1 is not an object").arg(where));
            return;
        }
        // Messages use the item's id when it is a string and fall back on its position, such as
        // "product 2", so that an item without an id can still be found.
        const auto id = node.find("id");
        const QString name =
            id != node.end() && id->is_string() ? text(id->get<std::string>()) : where;
        // Must come before the item is read back, because the reader is to see the filled address,
        // digest and size, not the bare file name.
        const std::optional<QString> zip = archive(node, name);
        if (const auto expansions = node.find("expansions");
            expansions != node.end() && expansions->is_array()) {
            // Expansions are filled before their parent is read, since the parent's JSON contains
            // them. They also land in `releases` ahead of it. The call recurses, so expansions of
            // expansions are handled too.
            for (std::size_t index = 0; index < expansions->size(); ++index) {
                item((*expansions)[index],
                     QStringLiteral("%1, expansion %2").arg(name).arg(index + 1), false);
            }
        }
        // archive() has already reported the reason. Leaving only now, after the loop, lets the
        // expansions' own problems be reported as well.
        if (!zip) {
            return;
        }
        const Catalog alone = readAlone(ownEntry ? "ostrel" : "products", node);
        // The reader leaves out a malformed entry without an error, so an empty result is the sign
        // of one. For a product, exactly one item must come back.
        const std::optional<CatalogItem> read =
            ownEntry ? alone.ostrel
                     : (alone.products.size() == 1 ? std::optional(alone.products.first())
                                                   : std::nullopt);
        if (!read) {
            problem(QStringLiteral("%1 is malformed, so the program would leave it out").arg(name));
        } else if (ownEntry && read->kind != CatalogItem::Kind::app) {
            problem(QStringLiteral("%1: the program's own entry must be an app").arg(name));
        } else {
            m_out.releases.append({*read, *zip});
        }
    }

    void coming(const Json& list) {
        if (!list.is_array()) {
            problem(QStringLiteral("\"coming\" is not a list"));
            return;
        }
        // Announcements have no archive, so nothing is filled in. Testing them one at a time shows
        // which one the reader drops; the number in the message counts from 1.
        for (std::size_t index = 0; index < list.size(); ++index) {
            const Catalog alone = readAlone("coming", list[index]);
            if (!alone.coming || alone.coming->size() != 1) {
                problem(QStringLiteral("announcement %1 is malformed, so the program would "
                                       "leave it out")
                            .arg(index + 1));
            }
        }
    }

    void problem(const QString& sentence) { m_out.problems.append(sentence); }

private:
    // Replaces the item's archive file name with its address, digest and size.
    std::optional<QString> archive(Json& node, const QString& name) {
        const auto file = node.find("file");
        if (file == node.end() || !file->is_string()) {
            problem(QStringLiteral("%1: \"file\" must be the file name of its archive in the "
                                   "releases folder")
                        .arg(name));
            return std::nullopt;
        }
        const QString fileName = text(file->get<std::string>());
        const QString path = QDir(m_releases).filePath(fileName);
        // Keeps the name inside the releases folder: "../a.zip" fails on the slash and ".." by
        // itself. An empty name needs its own test because its path is the folder, which exists. A
        // link to nothing also stops here, since exists() follows links.
        if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"." ||
            fileName == u".." || !QFileInfo::exists(path)) {
            problem(QStringLiteral("%1: the archive \"%2\" is not in the releases folder")
                        .arg(name, fileName));
            return std::nullopt;
        }
        // What is published is what was checked: a link could point the digest and the
        // unpacking at different files, and a pipe would hold the tool.
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile()) {
            problem(QStringLiteral("%1: the archive \"%2\" is not a regular file (a link, folder "
                                   "or pipe)")
                        .arg(name, fileName));
            return std::nullopt;
        }
        QString digest;
        try {
            digest = FileDigest::sha256(path);
        } catch (const SystemError& error) {
            problem(QStringLiteral("%1: cannot read %2: %3").arg(name, path, error.message()));
            return std::nullopt;
        }
        // Setting the name as a path, not parsing it as an address, gets special characters
        // encoded: "a b.zip" beside a base path of "/rel/" becomes "/rel/a%20b.zip", and a "#"
        // does not start a fragment.
        QUrl relative;
        relative.setPath(fileName);
        // The object takes the place of the file name string, so the same "file" key that named
        // the archive now describes it.
        Json filled = Json::object();
        filled["url"] = m_base.resolved(relative).toString(QUrl::FullyEncoded).toStdString();
        filled["sha256"] = digest.toStdString();
        filled["size"] = QFileInfo(path).size();
        *file = filled;
        return path;
    }

    QString m_releases;
    QUrl m_base;
    FilledCatalog& m_out;
};

} // namespace

FilledCatalog ReleaseDescription::fill(const QByteArray& description, const QString& releases,
                                       const QString& baseURL, const Stamps& stamps) {
    FilledCatalog out;
    QUrl base(baseURL, QUrl::StrictMode);
    if (!base.isValid() || base.scheme() != u"https" || base.host().isEmpty()) {
        out.problems << QStringLiteral("the base address must be an https address");
        return out;
    }
    // Archives are named relative to the folder the base address points at.
    if (!base.path().endsWith(u'/')) {
        // Without the slash, resolving replaces the last segment: "/rel" with "a.zip" gives
        // "/a.zip", while "/rel/" gives "/rel/a.zip". This has to happen before the Filler below
        // takes its copy of the address.
        base.setPath(base.path() + u'/');
    }
    // The last argument turns exceptions off; broken JSON comes back as a discarded value, tested
    // on the next line.
    Json document = Json::parse(description.toStdString(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        out.problems << QStringLiteral("the description is not a JSON object");
        return out;
    }
    Filler filler(releases, base, out);
    const auto products = document.find("products");
    if (products == document.end() || !products->is_array()) {
        filler.problem(QStringLiteral("the description has no \"products\" list"));
        // Returns with `out.json` still empty, as the two earlier exits do.
        return out;
    }
    // The program's own entry is optional, but when present it is checked like a product and must
    // also be an app.
    if (const auto own = document.find("ostrel"); own != document.end()) {
        filler.item(*own, QStringLiteral("the program's own entry"), true);
    }
    for (std::size_t index = 0; index < products->size(); ++index) {
        filler.item((*products)[index], QStringLiteral("product %1").arg(index + 1), false);
    }
    if (const auto coming = document.find("coming"); coming != document.end()) {
        filler.coming(*coming);
    }
    // The stamps come first, so a reader sees at once which publication this is.
    Json stamped = Json::object();
    stamped["published"] = stamps.published;
    if (stamps.expires) {
        stamped["expires"] = *stamps.expires;
    }
    // Runs after all filling, because it moves the values out of `document`. The ordered JSON type
    // keeps the maker's key order behind the stamps.
    for (auto& [key, value] : document.items()) {
        // Stamps written in the description are dropped, so only the request decides them. Without
        // a requested expiry the catalog has none, even if the description named one.
        if (key != "published" && key != "expires") {
            stamped[key] = std::move(value);
        }
    }
    out.json = QByteArray::fromStdString(stamped.dump(2)) + '\n';
    return out;
}
