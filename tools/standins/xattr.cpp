// xattr: removes an extended attribute from files.
//
//   xattr -d [-r] NAME PATH...     (also written -dr / -rd)
//
// NAME without a namespace is a user attribute: "com.apple.quarantine" is removed as
// "user.com.apple.quarantine". With -r every entry below each PATH is treated too. Symbolic
// links are never followed; the attribute is removed from the link itself where the file
// system allows one there. A file without the attribute is not an error. Exit status 0 when
// every PATH was treated, 1 when one was missing or could not be changed, 2 for a usage error.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string systemName(const std::string& name) {
    for (const char* space : {"user.", "trusted.", "security.", "system."}) {
        if (name.rfind(space, 0) == 0) {
            return name;
        }
    }
    return "user." + name;
}

// Removes the attribute from one entry; false with a message when that fails for a reason
// other than the attribute being absent or unsupported on a link.
bool removeFrom(const fs::path& path, const std::string& name, bool isLink) {
    if (lremovexattr(path.c_str(), name.c_str()) == 0 || errno == ENODATA) {
        return true;
    }
    if (isLink && (errno == EPERM || errno == ENOTSUP)) {
        return true;
    }
    std::fprintf(stderr, "xattr: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool treat(const fs::path& root, const std::string& name, bool recursive) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(root, error);
    if (error || !fs::exists(status)) {
        std::fprintf(stderr, "xattr: No such file: %s\n", root.c_str());
        return false;
    }
    bool ok = removeFrom(root, name, fs::is_symlink(status));
    if (!recursive || !fs::is_directory(status)) {
        return ok;
    }
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const bool isLink = it->is_symlink(typeError);
        ok = removeFrom(it->path(), name, isLink) && ok;
    }
    if (error) {
        std::fprintf(stderr, "xattr: %s: %s\n", root.c_str(), error.message().c_str());
        ok = false;
    }
    return ok;
}

int usage() {
    std::fprintf(stderr, "usage: xattr -d [-r] NAME PATH...\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    bool remove = false;
    bool recursive = false;
    int next = 1;
    for (; next < argc && argv[next][0] == '-' && argv[next][1] != '\0'; ++next) {
        for (const char* flag = argv[next] + 1; *flag; ++flag) {
            if (*flag == 'd') {
                remove = true;
            } else if (*flag == 'r') {
                recursive = true;
            } else {
                return usage();
            }
        }
    }
    if (!remove || argc - next < 2) {
        return usage();
    }
    const std::string name = systemName(argv[next++]);
    bool ok = true;
    for (; next < argc; ++next) {
        ok = treat(argv[next], name, recursive) && ok;
    }
    return ok ? 0 : 1;
}
