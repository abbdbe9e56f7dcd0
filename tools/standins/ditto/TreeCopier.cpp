/*
 * Copies a tree by joining libarchive's disk reader to its disk writer, one entry at a time. Each
 * entry read below the source is renamed to lie below the target, loses some write rights and is
 * then written with its data. The target is settled before the first entry, from what the source
 * and the destination are on disk.
 */
#include "TreeCopier.h"

#include "ArchiveCopy.h"
#include "ArchiveHandles.h"
#include "ToolFailure.h"

#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ArchiveCopy::fail;

// Follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "a/b//" gives "b", and a name without a slash is returned whole.
std::string lastComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

int writeFlags() {
    int flags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_XATTR |
                ARCHIVE_EXTRACT_ACL | ARCHIVE_EXTRACT_FFLAGS;
    // Setting another owner takes root's rights, so others do not ask for it.
    if (geteuid() == 0) {
        flags |= ARCHIVE_EXTRACT_OWNER;
    }
    return flags;
}

} // namespace

namespace TreeCopier {

// For "/a/b" the prefixes are "", which is skipped, then "/a" and "/a/b". EEXIST also covers a
// file of that name, which is why the whole path is checked at the end.
void makeFolders(const std::string& path) {
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        partial = path.substr(0, end);
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            throw ToolFailure("can't create " + partial + ": " + std::strerror(errno));
        }
        start = end + 1;
    }
    if (!isFolder(path)) {
        throw ToolFailure("not a folder: " + path);
    }
}

void copy(const std::string& given, const std::string& destination) {
    std::string source = given;
    // With a trailing slash lstat would follow a link to a folder. The trimmed length also serves
    // below to cut the source off each entry's name.
    while (source.size() > 1 && source.back() == '/') {
        source.pop_back();
    }
    struct stat sourceInfo {};
    if (lstat(source.c_str(), &sourceInfo) != 0) {
        throw ToolFailure("can't read " + source + ": " + std::strerror(errno));
    }
    // From lstat, so a link to a folder is not merged but copied as a link.
    const bool mergesFolder = S_ISDIR(sourceInfo.st_mode);
    std::string target = destination;
    if (!mergesFolder && isFolder(destination)) {
        target = destination + "/" + lastComponent(source);
    }

    ArchiveReader reader(archive_read_disk_new());
    archive_read_disk_set_symlink_physical(reader.get());
    if (archive_read_disk_open(reader.get(), source.c_str()) != ARCHIVE_OK) {
        fail(reader.get(), "can't read " + source);
    }
    ArchiveWriter writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), writeFlags());

    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status < ARCHIVE_WARN) {
            fail(reader.get(), "can't read " + source);
        }
        // Copied before the entry is renamed, which replaces the string behind the pointer. With
        // source "app" and target "out", "app" becomes "out" and "app/x" becomes "out/x".
        const std::string name = archive_entry_pathname(entry);
        // Entries are named by the source path; the part below it is kept.
        archive_entry_set_pathname(entry, (target + name.substr(source.size())).c_str());
        // The disk reader enters a folder only when told to; otherwise the folder would arrive
        // empty.
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            archive_read_disk_descend(reader.get());
        }
        // A copied bundle is never left writable by anyone but its owner.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & ~mode_t(S_IWGRP | S_IWOTH));
        ArchiveCopy::writeEntry(reader.get(), writer.get(), entry, name, "copy");
    }
    // Closing is when the writer applies folder times and modes it had to put off, so its failure
    // counts as a failed copy.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        fail(writer.get(), "can't finish copying to " + target);
    }
}

} // namespace TreeCopier
