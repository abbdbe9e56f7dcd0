#include "ReplacedFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace ReplacedFile {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(std::size_t(count));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes `bytes` to a new file beside `final`, named after it, and forces them to disk.
std::optional<std::string> writeBeside(const std::string& final, std::string_view bytes) {
    // mkstemp makes the name with O_EXCL: a link planted under a guessed name is never opened.
    std::string fresh = final + ".XXXXXX";
    const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(fresh.c_str());
        return std::nullopt;
    }
    return fresh;
}

void syncFolderOf(const std::string& path) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

bool write(const char* path, std::string_view bytes) {
    return writeTogether({{path, bytes}});
}

bool writeTogether(const std::vector<std::pair<const char*, std::string_view>>& files) {
    std::vector<std::string> fresh;
    const auto discard = [&fresh] {
        for (const std::string& name : fresh) {
            ::unlink(name.c_str());
        }
        return false;
    };
    for (const auto& [path, bytes] : files) {
        std::optional<std::string> written = writeBeside(path, bytes);
        if (!written) {
            return discard();
        }
        fresh.push_back(std::move(*written));
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (::rename(fresh[index].c_str(), files[index].first) != 0) {
            // What was renamed stays: it is whole. What was not is removed.
            fresh.erase(fresh.begin(), fresh.begin() + std::ptrdiff_t(index));
            return discard();
        }
        syncFolderOf(files[index].first);
    }
    return true;
}

} // namespace ReplacedFile
