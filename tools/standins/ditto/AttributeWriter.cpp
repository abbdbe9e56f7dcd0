#include "AttributeWriter.h"

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// Whether every folder on the way to `path` is a real folder, not a link to one: attributes
// land only on what the archive itself put there.
bool reachedWithoutLinks(const std::string& path) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        struct stat info {};
        if (slash > 0 &&
            (::lstat(path.substr(0, slash).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace AttributeWriter {

void apply(const std::string& path, const std::vector<AppleDouble::Attribute>& attributes) {
    struct stat info {};
    if (attributes.empty() || !reachedWithoutLinks(path) || ::lstat(path.c_str(), &info) != 0 ||
        !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        return;
    }
    // User attributes need write permission even for the owner; an entry unpacked read-only
    // gets it back at once.
    const mode_t mode = info.st_mode & 07777;
    const bool opened = (mode & S_IWUSR) == 0 && ::chmod(path.c_str(), mode | S_IWUSR) == 0;
    for (const AppleDouble::Attribute& attribute : attributes) {
        ::lsetxattr(path.c_str(), ("user." + attribute.name).c_str(), attribute.value.data(),
                    attribute.value.size(), 0);
    }
    if (opened) {
        ::chmod(path.c_str(), mode);
    }
}

} // namespace AttributeWriter
