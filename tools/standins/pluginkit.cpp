// Plays the system's plugin registry tool on platforms that have none.
//   pluginkit -a PATH     registers the plugin bundle at PATH under its bundle identifier
//   pluginkit -e ELECTION -i ID
//                         records the user's election for the plugins with identifier ID:
//                         "use", "ignore" or "default" (none)
//   pluginkit -m -i ID    lists the registered plugins with identifier ID whose bundle still
//                         exists, one line each: "M    ID(VERSION)\tPATH", M being the mark
//                         of the election: '+' use, '-' ignore, a space for none, and '=' for
//                         a plugin superseded by one registered later under the same identifier
//   pluginkit -m          lists every registered plugin whose bundle still exists
//
// The program lists the whole registry on every refresh and asks about single identifiers
// while it waits after an install, so this tool starts often; it is written without Qt
// because loading Qt costs several times more than the work itself. The
// registry is <data>/ostrel-standins/pluginkit.json (<data> as the desktop defines it: the
// XDG data home), a JSON array of {"identifier", "path"} objects and of {"identifier",
// "election"} objects, changed under an exclusive lock on a file beside it and replaced whole
// by renaming, so readers never see half of it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <installer/proofs/InfoListBytes.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <platform/files/BoundedFile.h>
#include <platform/files/ReplacedFile.h>
#include <plist/plist.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::optional<std::string> readFile(const fs::path& path) {
    BoundedFile::Contents contents = BoundedFile::read(path.c_str(), BoundedFile::Kind::registry);
    if (!contents.isRead()) {
        return std::nullopt;
    }
    return std::move(contents.bytes);
}

// A text value of a bundle's information list (XML or binary), if it has one. The list is
// read and checked as the program reads it, so that no list can hang or crash this tool.
std::optional<std::string> infoText(const fs::path& bundle, const char* key) {
    const std::optional<std::string> bytes =
        InfoListBytes::readFile((bundle / "Contents" / "Info.plist").c_str());
    if (!bytes || !InfoListBytes::isWithinLimits(*bytes)) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes->data(), static_cast<uint32_t>(bytes->size()), &root);
    std::optional<std::string> text;
    if (root && plist_get_node_type(root) == PLIST_DICT) {
        const plist_t value = plist_dict_get_item(root, key);
        if (value && plist_get_node_type(value) == PLIST_STRING) {
            char* raw = nullptr;
            plist_get_string_val(value, &raw);
            if (raw) {
                text = raw;
                std::free(raw);
            }
        }
    }
    if (root) {
        plist_free(root);
    }
    return text;
}

fs::path registryPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path data;
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
        data = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        data = fs::path(home ? home : "/") / ".local" / "share";
    }
    return data / "ostrel-standins" / "pluginkit.json";
}

// The registry's entries; a missing or unreadable registry is an empty one.
json entries(const fs::path& registry) {
    const std::optional<std::string> text = readFile(registry);
    if (!text) {
        return json::array();
    }
    json document = json::parse(*text, nullptr, false);
    if (!document.is_array()) {
        return json::array();
    }
    json result = json::array();
    for (json& entry : document) {
        if (entry.is_object()) {
            result.push_back(std::move(entry));
        }
    }
    return result;
}

std::string textOf(const json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Under the registry's lock, drops the entries `replaced` picks and adds `added` (unless null).
int update(const json& added, const std::function<bool(const json&)>& replaced) {
    const fs::path registry = registryPath();
    std::error_code error;
    fs::create_directories(registry.parent_path(), error);
    // Held until the process ends; the kernel releases it even when the process dies.
    const int lock =
        open((registry.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        std::fprintf(stderr, "pluginkit: cannot lock the registry\n");
        return 1;
    }
    json kept = json::array();
    for (json& entry : entries(registry)) {
        if (!replaced(entry)) {
            kept.push_back(std::move(entry));
        }
    }
    if (!added.is_null()) {
        kept.push_back(added);
    }
    if (!ReplacedFile::write(registry.c_str(), kept.dump(4) + "\n")) {
        std::fprintf(stderr, "pluginkit: cannot write the registry\n");
        return 1;
    }
    return 0;
}

int add(const std::string& argument) {
    std::error_code error;
    const fs::path path = fs::absolute(argument, error).lexically_normal();
    std::string plugin = path.string();
    while (plugin.size() > 1 && plugin.back() == '/') {
        plugin.pop_back();
    }
    const std::optional<std::string> identifier = infoText(plugin, "CFBundleIdentifier");
    if (error || !identifier || identifier->empty()) {
        std::fprintf(stderr, "pluginkit: %s has no bundle identifier\n", plugin.c_str());
        return 1;
    }

    return update(json{{"identifier", *identifier}, {"path", plugin}},
                  [&plugin](const json& entry) { return textOf(entry, "path") == plugin; });
}

int elect(const std::string& election, const std::string& identifier) {
    if (election != "use" && election != "ignore" && election != "default") {
        std::fprintf(stderr, "pluginkit: unknown election %s\n", election.c_str());
        return 64;
    }
    const auto sameElection = [&identifier](const json& entry) {
        return entry.contains("election") && textOf(entry, "identifier") == identifier;
    };
    return election == "default"
               ? update(json(), sameElection)
               : update(json{{"identifier", identifier}, {"election", election}}, sameElection);
}

// The mark that begins a listed line: the election of the plugin's identifier, unless a
// plugin registered later under the same identifier supersedes this one.
char markOf(const json& list, size_t index) {
    const std::string id = textOf(list[index], "identifier");
    char mark = ' ';
    for (size_t other = 0; other < list.size(); ++other) {
        const json& entry = list[other];
        if (textOf(entry, "identifier") != id) {
            continue;
        }
        if (other > index && entry.contains("path")) {
            return '=';
        }
        const std::string election = textOf(entry, "election");
        mark = election == "use" ? '+' : election == "ignore" ? '-' : mark;
    }
    return mark;
}

int list(const std::optional<std::string>& identifier) {
    const json registered = entries(registryPath());
    for (size_t index = 0; index < registered.size(); ++index) {
        const json& entry = registered[index];
        const std::string id = textOf(entry, "identifier");
        const std::string path = textOf(entry, "path");
        std::error_code error;
        if ((identifier && id != *identifier) || path.empty() || !fs::is_directory(path, error)) {
            continue;
        }
        const std::string version =
            infoText(path, "CFBundleShortVersionString").value_or(std::string("?"));
        std::printf("%c    %s(%s)\t%s\n", markOf(registered, index), id.c_str(), version.c_str(),
                    path.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int usage() {
    std::fputs("usage: pluginkit -a PATH | pluginkit -e use|ignore|default -i IDENTIFIER | "
               "pluginkit -m [-i IDENTIFIER]\n",
               stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "-a") == 0) {
        return add(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "-m") == 0 && std::strcmp(argv[2], "-i") == 0) {
        return list(std::string(argv[3]));
    }
    if (argc == 5 && std::strcmp(argv[1], "-e") == 0 && std::strcmp(argv[3], "-i") == 0) {
        return elect(argv[2], argv[4]);
    }
    if (argc == 2 && std::strcmp(argv[1], "-m") == 0) {
        return list(std::nullopt);
    }
    return usage();
}
